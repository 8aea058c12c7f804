#pragma once

// The settings Chromium inside Qt WebEngine runs with, for the program and for the page runner of
// the page benchmarks (bench/page_runner.cpp), so that a benchmark measures the engine the program
// has. Header only: the runner links Qt and nothing of the program.

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace pelko {

// Before the QApplication is made.
inline void prepare_web_engine_process() {
  // The engine's sandbox cannot run as root; it stays on for everyone else.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Whether the GL that Qt shares with the engine is a software rasterizer (Mesa's llvmpipe or
// softpipe, as on a machine without a GPU).
inline bool software_gl() {
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  if (shared == nullptr || !shared->isValid()) return false;
  QOpenGLContext context;
  context.setShareContext(shared);
  QOffscreenSurface surface;
  surface.create();
  if (!context.create() || !context.makeCurrent(&surface)) return false;
  QByteArray renderer(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
  context.doneCurrent();
  renderer = renderer.toLower();
  return renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("software");
}

// After the QApplication is made and before the first web engine profile or page: Chromium reads
// its flags then. `extra` goes after the program's flags; flags already in
// QTWEBENGINE_CHROMIUM_FLAGS go last, so a person's own win where two set the same switch.
inline void set_web_engine_flags(const QByteArray& extra = {}) {
  // WebGL2 (the export's sharpen pass) needs the software GL path that the blocklist refuses.
  QByteArray flags = "--ignore-gpu-blocklist";
  // On software GL the 2D canvas still draws on GL: this engine's own CPU rasterizer was built
  // without vector lanes and takes every clipped, scaled, transformed or gradient draw one pixel at
  // a time, while the GL rasterizer runs vector lanes on every core (the compositor's frames of the
  // reference edit: p50 293 -> 21 ms). Chromium would move a canvas to the CPU at its first
  // getImageData, and the compositor's frames are read back.
  if (software_gl()) flags += " --enable-features=Canvas2dStaysGPUOnReadback";
  if (!extra.isEmpty()) flags += " " + extra;
  QByteArray own = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
  if (!own.isEmpty()) flags += " " + own;
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace pelko

// A page benchmark in the program's own engine (Qt WebEngine): loads a URL in a shown web view,
// prints every console line of the page to standard output, and exits when the page prints a line
// beginning with "bench:done" (status 0) or "bench:fail" (status 1), or after the time limit (2).
//   pelko_page_runner URL [SECONDS]      (default 600 s; run under an X server, e.g. scripts/desktop-session)
// The engine gets the program's own settings (framework/shell_qt/web_engine_environment.h: its
// Chromium flags, no sandbox as root) and autoplay without a gesture; flags in
// QTWEBENGINE_CHROMIUM_FLAGS go after them. A page benchmark reuses this by printing its figures as
// console lines and finishing with "bench:done".
#include <QApplication>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdio>

#include "framework/shell_qt/web_engine_environment.h"

namespace {

class ConsolePage final : public QWebEnginePage {
 public:
  explicit ConsolePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override {
    std::string line = message.toStdString();
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    if (line.rfind("bench:done", 0) == 0) QApplication::exit(0);
    if (line.rfind("bench:fail", 0) == 0) QApplication::exit(1);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s URL [SECONDS]\n", argv[0]);
    return 2;
  }
  pelko::prepare_web_engine_process();
  QApplication app(argc, argv);
  pelko::set_web_engine_flags("--autoplay-policy=no-user-gesture-required");
  int seconds = argc > 2 ? std::atoi(argv[2]) : 600;

  QWebEngineProfile profile;  // off the record: nothing kept between runs
  QWebEngineView view;
  auto* page = new ConsolePage(&profile, &view);
  view.setPage(page);
  view.resize(1280, 800);
  QObject::connect(page, &QWebEnginePage::loadFinished, [](bool ok) {
    if (!ok) {
      std::fprintf(stderr, "page_runner: the page did not load\n");
      QApplication::exit(2);
    }
  });
  QTimer::singleShot(seconds * 1000, [seconds] {
    std::fprintf(stderr, "page_runner: no bench:done within %d s\n", seconds);
    QApplication::exit(2);
  });
  view.show();
  page->load(QUrl(QString::fromUtf8(argv[1])));
  return app.exec();
}

// A page benchmark in the program's own engine (Qt WebEngine): loads a URL in a shown web view,
// prints every console line of the page to standard output, and exits when the page prints a line
// beginning with "bench:done" (status 0) or "bench:fail" (status 1), or after the time limit (2).
//   pelko_page_runner URL [SECONDS]      (default 600 s; run under an X server, e.g. scripts/desktop-session)
// The engine gets the program's settings: WebGL2 through the software path (--ignore-gpu-blocklist,
// added to QTWEBENGINE_CHROMIUM_FLAGS) and no sandbox as root. A page benchmark reuses this by
// printing its figures as console lines and finishing with "bench:done".
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdio>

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
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  flags += " --ignore-gpu-blocklist --autoplay-policy=no-user-gesture-required";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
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

#include "framework/shell_qt/qt_shell.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QNetworkCookie>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWindow>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "framework/json.h"
#include "framework/shell_qt/compositor_watch.h"
#include "framework/shell_qt/web_engine_environment.h"
#include "framework/startup_trace.h"

namespace pelko {

namespace {

// Before Qt starts; the engine's flags follow once Qt can tell what GL it has (set_web_engine_flags).
void prepare_environment() {
  prepare_web_engine_process();
  QByteArray devtools = qgetenv("PELKO_DEVTOOLS_PORT");
  if (!devtools.isEmpty()) qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "127.0.0.1:" + devtools);
  QCoreApplication::setApplicationName("pelko");
  QCoreApplication::setOrganizationName("pelko");
}

// The launcher records the webcam inside the page, so the program's own page may use the camera;
// nothing else (microphone, screen, location, notifications...) is granted, and no other origin
// gets anything: a page navigated elsewhere must not reach the user's devices.
bool camera_for_own_page(const QUrl& requester, QWebEnginePage::Feature feature, const QUrl& own) {
  return feature == QWebEnginePage::MediaVideoCapture && !own.host().isEmpty() && requester.scheme() == own.scheme() &&
         requester.host() == own.host() && requester.port() == own.port();
}

class QtShell;

// How long a hidden start-up window's page waits for the first page to paint, at most.
constexpr int kLongestPaintWait = 10'000;
// How long a window revealed by its page stays cut to nothing, at most.
constexpr int kLongestRevealWait = 10'000;

// A mask that shows next to nothing. An empty one would mean no mask at all, and a window with
// nothing of it on the screen is not exposed: it draws nothing, and its first picture once
// revealed would be a stale one. It keeps its top-left pixel.
QRegion nothing() { return QRegion(0, 0, 1, 1); }

// The view gets its page from `start_page`, at once or, for a page that waits, later: until then
// nothing may ask the view for its page, which would make a default one.
class WebWindow final : public QWebEngineView {
 public:
  WebWindow(QtShell& shell, std::string label) : shell_(shell), label_(std::move(label)) {}
  const std::string& label() const { return label_; }
  bool icon_set = false;
  bool ignore_cursor = false;
  // Cut to nothing until its page gives it its first shape.
  bool awaiting_reveal = false;

  void wait_with_page(std::function<void()> start) { waiting_page_ = std::move(start); }
  void start_page() {
    if (auto start = std::exchange(waiting_page_, nullptr)) start();
  }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool traced_ = false;
  bool exposed_ = false;
  QtShell& shell_;
  std::string label_;
  std::function<void()> waiting_page_;
};

class QtShell final : public Shell {
 public:
  QtShell(int& argc, char** argv) {
    prepare_environment();
    app_ = std::make_unique<QApplication>(argc, argv);
    startup_step("toolkit started");
    set_web_engine_flags();
    startup_step("engine flags set");
    app_->setQuitOnLastWindowClosed(false);
    profile_ = new QWebEngineProfile(QStringLiteral("pelko"), app_.get());
    startup_step("engine profile made");
    watch_compositor();
    startup_step("compositor watched");
  }

  ~QtShell() override {
    alive_ = false;
    delete compositor_notifier_;
    for (auto& [label, window] : windows_) delete window;
    windows_.clear();
  }

  void post(std::function<void()> task) override {
    if (!alive_ || ended_) return;
    QMetaObject::invokeMethod(app_.get(), std::move(task), Qt::QueuedConnection);
  }

  int run_loop(std::function<void()> first_turn) override {
    running_ = true;
    QTimer::singleShot(0, app_.get(), std::move(first_turn));
    int code = app_->exec();
    running_ = false;
    ended_ = true;
    return code;
  }

  bool request_exit(int exit_code) override {
    if (!running_ || ended_) return false;
    QMetaObject::invokeMethod(
        app_.get(), [exit_code] { QCoreApplication::exit(exit_code); }, Qt::QueuedConnection);
    return true;
  }

  void set_web_view_setup(WebViewSetup setup) override {
    setup_ = std::move(setup);
    QNetworkCookie cookie(QByteArray::fromStdString(setup_.cookie_name), QByteArray::fromStdString(setup_.secret));
    cookie.setHttpOnly(true);
    cookie.setSameSitePolicy(QNetworkCookie::SameSite::Strict);
    cookie.setPath("/");
    QUrl origin(QString::fromStdString(setup_.origin));
    cookie.setDomain(origin.host());
    profile_->cookieStore()->setCookie(cookie, origin);
  }

  void set_window_event_handler(std::function<void(const std::string&, WindowEvent&)> handler) override {
    handler_ = std::move(handler);
  }

  void emit_event(const std::string& label, WindowEvent& event) {
    if (handler_) handler_(label, event);
  }

  void forget(const std::string& label) {
    windows_.erase(label);
    WindowEvent event{WindowEvent::Kind::Destroyed};
    emit_event(label, event);
  }

  Status create_window(const WindowOptions& options) override {
    if (windows_.count(options.label) != 0) return fail(window_exists_text(options.label));
    auto* window = new WebWindow(*this, options.label);
    Qt::WindowFlags flags = Qt::Window;
    if (!options.decorations) flags |= Qt::FramelessWindowHint;
    if (options.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    if (options.skip_taskbar) flags |= Qt::Tool;
    window->setWindowFlags(flags);
    window->setWindowTitle(QString::fromStdString(options.title));
    std::optional<QColor> page_background;
    // A see-through surface shows its clear pixels black until its page has drawn, and only a
    // compositing manager shows what lies under it: without one the window is made opaque, and
    // its page draws (or cuts the window to) all that it shows.
    if (options.transparent && compositing()) {
      window->setAttribute(Qt::WA_TranslucentBackground);
      page_background = Qt::transparent;
    } else if (options.transparent) {
      page_background = Qt::transparent;
    } else if (options.background) {
      const Rgba& c = *options.background;
      QColor color(c.r, c.g, c.b, c.a);
      page_background = color;
      QPalette palette = window->palette();
      palette.setColor(QPalette::Window, color);
      window->setPalette(palette);
    }
    int width = static_cast<int>(std::lround(options.width));
    int height = static_cast<int>(std::lround(options.height));
    if (options.resizable) {
      window->resize(width, height);
      if (options.min_width || options.min_height) {
        window->setMinimumSize(static_cast<int>(options.min_width.value_or(0)),
                               static_cast<int>(options.min_height.value_or(0)));
      }
      if (options.max_width || options.max_height) {
        window->setMaximumSize(static_cast<int>(options.max_width.value_or(QWIDGETSIZE_MAX)),
                               static_cast<int>(options.max_height.value_or(QWIDGETSIZE_MAX)));
      }
    } else {
      window->setFixedSize(width, height);
    }
    if (options.center) {
      center_widget(window);
    } else if (options.x && options.y) {
      window->move(static_cast<int>(std::lround(*options.x)), static_cast<int>(std::lround(*options.y)));
    }

    std::string url = options.url;
    if (url.find("://") == std::string::npos) url = setup_.origin + "/" + (url.starts_with("/") ? url.substr(1) : url);
    auto start = [this, window, label = options.label, url, page_background] {
      start_page(window, label, url, page_background);
    };
    if (options.page_waits_for_paint && !painted_) {
      window->wait_with_page(std::move(start));
      // A page that never paints must not keep the others waiting for ever.
      QTimer::singleShot(kLongestPaintWait, window, [this] { load_waiting_pages(); });
    } else {
      start();
    }
    windows_.emplace(options.label, window);
    // A hidden window still gets its native window, so it can be excluded or queried at once.
    window->winId();
    if (options.revealed_by_page) {
      window->awaiting_reveal = true;
      window->setMask(nothing());
      // A page that never draws must not leave the window unseen for ever.
      QTimer::singleShot(kLongestRevealWait, window, [window] {
        if (!std::exchange(window->awaiting_reveal, false)) return;
        startup_step("window " + window->label() + " revealed by the shell: its page never did");
        window->clearMask();
        window->repaint();
      });
    }
    if (options.visible) {
      window->show();
      if (options.focus) window->activateWindow();
      startup_step("window " + options.label + " shown");
    }
    return {};
  }

  void load_waiting_pages() override {
    painted_ = true;
    for (auto& [label, window] : windows_) window->start_page();
  }

  bool has_window(std::string_view label) const override { return find(label) != nullptr; }

  std::vector<std::string> labels() const override {
    std::vector<std::string> out;
    for (const auto& [label, window] : windows_) out.push_back(label);
    return out;
  }

  Result<WindowInfo> info(std::string_view label) const override {
    WebWindow* w = find(label);
    if (w == nullptr) return fail(window_not_found_text(label));
    WindowInfo info;
    info.label = std::string(label);
    info.visible = w->isVisible();
    info.minimized = w->isMinimized();
    info.maximized = w->isMaximized();
    info.focused = w->isActiveWindow();
    info.always_on_top = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    info.decorations = !w->windowFlags().testFlag(Qt::FramelessWindowHint);
    info.ignore_cursor_events = w->ignore_cursor;
    info.transparent = w->testAttribute(Qt::WA_TranslucentBackground);
    info.resizable = w->minimumSize() != w->maximumSize();
    info.icon_set = w->icon_set;
    double scale = w->devicePixelRatioF();
    QRect frame = w->geometry();
    info.scale_factor = scale;
    info.x = static_cast<int>(std::lround(frame.x() * scale));
    info.y = static_cast<int>(std::lround(frame.y() * scale));
    info.width = static_cast<int>(std::lround(frame.width() * scale));
    info.height = static_cast<int>(std::lround(frame.height() * scale));
    return info;
  }

  Result<std::uint64_t> native_handle(std::string_view label) const override {
    WebWindow* w = find(label);
    if (w == nullptr) return fail(window_not_found_text(label));
    return static_cast<std::uint64_t>(w->winId());
  }

  Status show(std::string_view label) override {
    return with(label, [](WebWindow* w) { w->show(); });
  }
  Status hide(std::string_view label) override {
    return with(label, [](WebWindow* w) { w->hide(); });
  }
  Status close(std::string_view label) override {
    return with(label, [](WebWindow* w) { w->close(); });
  }
  Status destroy(std::string_view label) override {
    WebWindow* w = find(label);
    if (w == nullptr) return fail(window_not_found_text(label));
    std::string name = w->label();
    w->hide();
    w->deleteLater();
    forget(name);
    return {};
  }
  Status minimize(std::string_view label) override {
    return with(label, [](WebWindow* w) { w->showMinimized(); });
  }
  Status unminimize(std::string_view label) override {
    return with(label, [](WebWindow* w) {
      w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
      if (w->isVisible()) w->show();
    });
  }
  Status maximize(std::string_view label) override {
    return with(label, [](WebWindow* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
  }
  Status unmaximize(std::string_view label) override {
    return with(label, [](WebWindow* w) { w->setWindowState(w->windowState() & ~Qt::WindowMaximized); });
  }
  Status focus(std::string_view label) override {
    return with(label, [](WebWindow* w) {
      w->raise();
      w->activateWindow();
    });
  }
  Status center(std::string_view label) override {
    return with(label, [this](WebWindow* w) { center_widget(w); });
  }
  Status set_always_on_top(std::string_view label, bool on_top) override {
    return with(label, [on_top](WebWindow* w) { set_flag(w, Qt::WindowStaysOnTopHint, on_top); });
  }
  Status set_ignore_cursor_events(std::string_view label, bool ignore) override {
    return with(label, [ignore](WebWindow* w) {
      w->ignore_cursor = ignore;
      set_flag(w, Qt::WindowTransparentForInput, ignore);
    });
  }
  Status set_position(std::string_view label, double x, double y, bool physical) override {
    return with(label, [=](WebWindow* w) {
      double scale = physical ? w->devicePixelRatioF() : 1.0;
      w->move(static_cast<int>(std::lround(x / scale)), static_cast<int>(std::lround(y / scale)));
    });
  }
  Status set_size(std::string_view label, double width, double height, bool physical) override {
    return with(label, [=](WebWindow* w) {
      double scale = physical ? w->devicePixelRatioF() : 1.0;
      QSize size(static_cast<int>(std::lround(width / scale)), static_cast<int>(std::lround(height / scale)));
      if (w->minimumSize() == w->maximumSize()) w->setFixedSize(size);
      else w->resize(size);
    });
  }
  Status start_dragging(std::string_view label) override {
    WebWindow* w = find(label);
    if (w == nullptr) return fail(window_not_found_text(label));
    if (w->windowHandle() == nullptr || !w->windowHandle()->startSystemMove()) {
      return fail("the window cannot be dragged now");
    }
    return {};
  }
  Status set_icon(std::string_view label, std::span<const std::uint8_t> rgba, int width, int height) override {
    if (auto sized = check_icon_size(rgba, width, height); !sized) return sized;
    return with(label, [&](WebWindow* w) {
      QImage image(rgba.data(), width, height, width * 4, QImage::Format_RGBA8888);
      w->setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
      w->icon_set = true;
    });
  }

  Status set_shape(std::string_view label, const WindowShape& shape) override {
    return with(label, [&](WebWindow* w) {
      if (w->awaiting_reveal) startup_step("window " + w->label() + " revealed by its page");
      w->awaiting_reveal = false;
      if (!shape) {
        w->clearMask();
      } else {
        QRegion region;
        for (const ShapePiece& piece : *shape) {
          QRect rect(static_cast<int>(std::lround(piece.x)), static_cast<int>(std::lround(piece.y)),
                     static_cast<int>(std::lround(piece.width)), static_cast<int>(std::lround(piece.height)));
          region += piece.round ? QRegion(rect, QRegion::Ellipse) : QRegion(rect);
        }
        w->setMask(region.isEmpty() ? nothing() : region);
      }
      // What the shape uncovers is drawn now: an opaque window is not always given its picture
      // again where the server exposes it, and would leave the desktop there. A see-through one
      // is (its compositor keeps its picture), and drawn at once after being shown again it
      // could flush a black frame before the page's.
      if (!w->testAttribute(Qt::WA_TranslucentBackground)) w->repaint();
    });
  }

  bool compositing() const override { return compositor_ == nullptr || compositor_->active(); }
  void set_compositing_handler(std::function<void(bool)> handler) override {
    compositing_handler_ = std::move(handler);
  }

  // Window-modal on the asking window; open() returns at once and the answer comes with
  // `finished`, so the loop keeps serving other calls while the user chooses.
  void file_dialog(FileDialogRequest request, FileDialogDone done) override {
    WebWindow* parent = find(request.parent);
    auto* dialog = new QFileDialog(parent, QString::fromStdString(request.title));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.save       ? QFileDialog::AnyFile
                        : request.multiple ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    QStringList filters;
    for (const FileFilter& filter : request.filters) {
      QStringList patterns;
      for (const std::string& extension : filter.extensions) patterns << "*." + QString::fromStdString(extension);
      filters << QString::fromStdString(filter.name) + " (" + patterns.join(' ') + ")";
    }
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    // A name typed without an extension gets the first filter's, as the user expects.
    if (request.save && !request.filters.empty() && !request.filters.front().extensions.empty()) {
      dialog->setDefaultSuffix(QString::fromStdString(request.filters.front().extensions.front()));
    }
    if (!request.default_path.empty()) {
      QFileInfo target(QString::fromStdString(request.default_path));
      if (target.isDir()) {
        dialog->setDirectory(target.absoluteFilePath());
      } else if (target.isAbsolute()) {
        dialog->setDirectory(target.absolutePath());
        dialog->selectFile(target.fileName());
      } else {
        dialog->selectFile(target.filePath());
      }
    }
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done, answered](int result) {
      *answered = true;
      if (result != QDialog::Accepted) return done(FileDialogPaths{});
      std::vector<std::string> paths;
      for (const QString& file : dialog->selectedFiles()) paths.push_back(file.toStdString());
      done(FileDialogPaths{std::move(paths)});
    });
    // Closing the asking window takes its dialog along: that counts as cancelling.
    QObject::connect(dialog, &QObject::destroyed, [this, done, answered] {
      if (!*answered && alive_) done(FileDialogPaths{});
    });
    dialog->open();
  }

 private:
  // The page, its permissions, its background, the runtime it reads first, and the load.
  void start_page(WebWindow* window, const std::string& label, const std::string& url,
                  std::optional<QColor> background) {
    auto* page = new QWebEnginePage(profile_, window);
    window->setPage(page);
    if (startup_tracing()) {
      QObject::connect(page, &QWebEnginePage::loadStarted, page,
                       [label] { startup_step("page " + label + " loading"); });
      QObject::connect(page, &QWebEnginePage::loadFinished, page,
                       [label](bool ok) { startup_step("page " + label + (ok ? " loaded" : " failed to load")); });
    }
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [this, page](const QUrl& requester, QWebEnginePage::Feature feature) {
                       QUrl own(QString::fromStdString(setup_.origin));
                       page->setFeaturePermission(requester, feature,
                                                  camera_for_own_page(requester, feature, own)
                                                      ? QWebEnginePage::PermissionGrantedByUser
                                                      : QWebEnginePage::PermissionDeniedByUser);
                     });
    if (background) page->setBackgroundColor(*background);
    json runtime = {{"label", label}, {"origin", setup_.origin}};
    QWebEngineScript script;
    script.setName(QStringLiteral("pelko-runtime"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromStdString("window.__PELKO_RUNTIME__ = Object.freeze(" + runtime.dump() + ");"));
    page->scripts().insert(script);
    window->load(QUrl(QString::fromStdString(url)));
  }

  WebWindow* find(std::string_view label) const {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second;
  }

  template <class F>
  Status with(std::string_view label, F&& apply) {
    WebWindow* w = find(label);
    if (w == nullptr) return fail(window_not_found_text(label));
    apply(w);
    return {};
  }

  // Changing window flags re-creates the native window, which hides it.
  static void set_flag(WebWindow* w, Qt::WindowType flag, bool on) {
    bool visible = w->isVisible();
    w->setWindowFlag(flag, on);
    if (visible) w->show();
  }

  // Without an X display (another platform) see-through windows are taken to work.
  void watch_compositor() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    compositor_ = CompositorWatch::open();
    if (compositor_ == nullptr) return;
    compositor_notifier_ = new QSocketNotifier(compositor_->fd(), QSocketNotifier::Read);
    QObject::connect(compositor_notifier_, &QSocketNotifier::activated, [this] {
      bool changed = compositor_->update();
      // A closed socket stays readable: it is left alone from then on.
      if (compositor_->broken()) compositor_notifier_->setEnabled(false);
      if (changed && compositing_handler_) compositing_handler_(compositor_->active());
    });
  }

  void center_widget(QWidget* w) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect area = screen->availableGeometry();
    w->move(area.x() + (area.width() - w->width()) / 2, area.y() + (area.height() - w->height()) / 2);
  }

  std::unique_ptr<QApplication> app_;
  QWebEngineProfile* profile_ = nullptr;
  WebViewSetup setup_;
  std::function<void(const std::string&, WindowEvent&)> handler_;
  std::map<std::string, WebWindow*, std::less<>> windows_;
  std::unique_ptr<CompositorWatch> compositor_;
  QSocketNotifier* compositor_notifier_ = nullptr;
  std::function<void(bool)> compositing_handler_;
  // Some page has painted: a page that would wait for that starts at once.
  bool painted_ = false;
  std::atomic<bool> alive_{true};
  std::atomic<bool> running_{false};
  std::atomic<bool> ended_{false};
};

// Shown before its page started (show_studio, a second copy's hand-over): the page starts now,
// before the view would make a default one for the show.
void WebWindow::showEvent(QShowEvent* event) {
  start_page();
  QWebEngineView::showEvent(event);
  if (startup_tracing() && windowHandle() != nullptr && !traced_) {
    traced_ = true;
    windowHandle()->installEventFilter(this);
  }
}

// Traced: when the server first lets the window draw (mapped and not covered).
bool WebWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() && !exposed_) {
    exposed_ = true;
    startup_step("window " + label_ + " exposed");
  }
  return QWebEngineView::eventFilter(watched, event);
}

void WebWindow::resizeEvent(QResizeEvent* event) {
  QWebEngineView::resizeEvent(event);
  WindowEvent resized{WindowEvent::Kind::Resized};
  shell_.emit_event(label_, resized);
}

// Maximising and restoring are reported as resizes too: the page's maximise button follows them.
void WebWindow::changeEvent(QEvent* event) {
  QWebEngineView::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    WindowEvent resized{WindowEvent::Kind::Resized};
    shell_.emit_event(label_, resized);
  }
}

// The engine's own menu acts on the page under the user (reload, save page, back): text fields get
// only their edit entries, everything else no menu at all.
void WebWindow::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
  if (request == nullptr || !request->isContentEditable()) return;
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (auto action : {QWebEnginePage::Undo, QWebEnginePage::Redo, QWebEnginePage::Cut, QWebEnginePage::Copy,
                      QWebEnginePage::Paste, QWebEnginePage::SelectAll}) {
    if (action == QWebEnginePage::Cut || action == QWebEnginePage::SelectAll) menu->addSeparator();
    menu->addAction(page()->action(action));
  }
  menu->popup(event->globalPos());
}

void WebWindow::closeEvent(QCloseEvent* event) {
  WindowEvent request{WindowEvent::Kind::CloseRequested};
  shell_.emit_event(label_, request);
  if (request.prevent_close) {
    event->ignore();
    return;
  }
  event->accept();
  std::string label = label_;
  deleteLater();
  shell_.forget(label);
}

}  // namespace

std::unique_ptr<Shell> make_qt_shell(int& argc, char** argv) { return std::make_unique<QtShell>(argc, argv); }

}  // namespace pelko

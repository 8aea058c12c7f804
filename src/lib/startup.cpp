#include "lib/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "config/app_config.h"
#include "config/embedded.h"
#include "framework/shell_headless/headless_shell.h"
#include "framework/shell_qt/qt_shell.h"
#include "lib/command_table.h"
#include "framework/plugins/single_instance.h"
#include "lib/export_state.h"
#include "lib/window_commands.h"
#include "platform/desktop/folders.h"
#include "recorder/recorder_state.h"

namespace pelko {

namespace {

constexpr std::size_t kContextStackBytes = 8u * 1024 * 1024;
constexpr int kStartupFailure = 101;

// SIGTERM and SIGINT end the program as quit_app does, so it cleans up after itself.
class EndOnSignal {
 public:
  explicit EndOnSignal(App& app) {
    if (::pipe2(pipe_, O_CLOEXEC) != 0) return;
    write_end = pipe_[1];
    struct sigaction action {};
    action.sa_handler = [](int) {
      char byte = 1;
      (void)!::write(write_end, &byte, 1);
    };
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, &old_term_);
    ::sigaction(SIGINT, &action, &old_int_);
    watcher_ = std::thread([this, &app] {
      char byte = 0;
      while (::read(pipe_[0], &byte, 1) < 0 && errno == EINTR) {
      }
      if (byte == 1) app.request_exit(0);
    });
  }
  ~EndOnSignal() {
    if (!watcher_.joinable()) return;
    ::sigaction(SIGTERM, &old_term_, nullptr);
    ::sigaction(SIGINT, &old_int_, nullptr);
    char byte = 2;  // not a signal: just let the watcher go
    (void)!::write(pipe_[1], &byte, 1);
    watcher_.join();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }

 private:
  static inline int write_end = -1;
  int pipe_[2] = {-1, -1};
  struct sigaction old_term_ {}, old_int_ {};
  std::thread watcher_;
};

}  // namespace

// The headless shell hands the secret to a test harness through a file only the user can read.
Result<std::filesystem::path> write_secret_file(const std::string& secret, const std::string& name) {
  auto folder = runtime_folder();
  if (!folder) return fail(folder.error());
  std::filesystem::path path = *folder / (name + "-" + std::to_string(getpid()) + ".secret");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(os_error_text(errno));
  bool written = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
  ::close(fd);
  if (!written) return fail("the secret file could not be written");
  return path;
}

Result<int> run_headless(App& app, const std::string& name) {
  auto secret_file = write_secret_file(app.secret(), name);
  if (!secret_file) return fail(secret_file.error());
  std::cout << app.server().origin() << "\n" << secret_file->string() << std::endl;
  EndOnSignal end_on_signal(app);
  int exit_code = app.run();
  std::filesystem::remove(*secret_file);
  return exit_code;
}

void configure(Builder& builder, std::vector<std::string> arguments) {
  auto folder = runtime_folder();
  // Without a private folder there is no safe place for the hand-over socket: run without it.
  if (folder) {
    builder.plugin(std::make_unique<SingleInstancePlugin>(*folder, std::move(arguments), on_second_instance));
  }
  builder.manage(std::make_shared<ExportState>());
  builder.setup(setup);
  builder.on_window_event(on_window_event);
  builder.manage(std::make_shared<RecorderState>());
  builder.invoke_handler(invoke_handler);
}

int run(const RunOptions& options) {
  std::vector<std::string> arguments;
  for (int i = 0; options.argc != nullptr && i < *options.argc; ++i) arguments.emplace_back(options.argv[i]);
  Builder builder;
  configure(builder, std::move(arguments));
  builder.faults(options.faults);

  std::optional<AppContext> context;
  bool context_failed = false;
  Status thread = options.fail_context_thread
                      ? fail(os_error_text(EAGAIN))
                      : run_on_thread_with_stack(kContextStackBytes, [&] {
                          if (options.fail_context_build) {
                            context_failed = true;
                            return;
                          }
                          context = build_app_context(embedded::page_assets);
                          if (options.identifier) context->config.identifier = *options.identifier;
                        });
  if (!thread) {
    std::cerr << "unable to create thread with 8MiB stack: " << thread.error() << std::endl;
    return kStartupFailure;
  }
  if (context_failed || !context) {
    std::cerr << "the generated application context failed during its creation" << std::endl;
    return kStartupFailure;
  }

  std::unique_ptr<Shell> shell =
      options.headless ? std::make_unique<HeadlessShell>() : make_qt_shell(*options.argc, options.argv);
  auto app = options.fail_app_build ? Result<std::unique_ptr<App>>(fail("a plugin failed to start"))
                                    : builder.build(std::move(*context), std::move(shell));
  if (!app) {
    std::cerr << "error while running Pelko: " << app.error() << std::endl;
    return kStartupFailure;
  }

  if (auto code = (*app)->early_exit()) return *code;
  if (options.headless) {
    auto exit_code = run_headless(**app, "pelko");
    if (!exit_code) {
      std::cerr << "error while running Pelko: " << exit_code.error() << std::endl;
      return kStartupFailure;
    }
    return *exit_code;
  }
  EndOnSignal end_on_signal(**app);
  return (*app)->run();
}

}  // namespace pelko

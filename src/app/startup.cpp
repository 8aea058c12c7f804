#include "app/startup.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "config/app_config.h"
#include "config/embedded.h"
#include "framework/plugins/fs_plugin.h"
#include "framework/plugins/opener_plugin.h"
#include "framework/plugins/single_instance.h"
#include "framework/plugins/updater/updater_plugin.h"
#include "framework/shell_headless/headless_shell.h"
#include "framework/startup_trace.h"
#include "lib/commands.h"
#include "lib/export_engine.h"
#include "lib/export_sink.h"
#include "lib/export_state.h"
#include "lib/files.h"
#include "lib/window_commands.h"
#include "platform/desktop/folders.h"
#include "platform/desktop/opener.h"
#include "platform/end_signal_watcher.h"
#include "platform/files.h"
#include "recorder/recorder.h"
#include "recorder/recorder_state.h"
#include "recorder/take_recovery.h"
#include "recordings_folder/recordings_folder.h"

namespace pelko {

namespace {

constexpr std::size_t kContextStackBytes = 8u * 1024 * 1024;
constexpr int kStartupFailure = 101;

constexpr std::string_view kSecretPrefix = "pelko-";
constexpr std::string_view kSecretSuffix = ".secret";
constexpr std::string_view kExportPartsList = "export-parts";

// What runs that ended without cleaning up left behind: the temporary files of writes a kill
// cut short, the parts of exports beside the paths chosen for them, the export engine's profiles,
// the takes they never stopped (repaired before anything lists them), and the secret files of
// headless runs.
void remove_leftovers(App& app) {
  if (auto data = data_folder()) {
    std::filesystem::path list = *data / kExportPartsList;
    remove_abandoned_export_parts(list);
    if (auto* exports = app.states().try_get<ExportState>()) exports->parts_list = list;
  }
  remove_abandoned_engine_profiles();
  if (auto path = recordings_folder_path()) {
    if (auto folder = Folder::open(*path)) folder->remove_abandoned_temporaries();
    (void)recover_takes(*path);
  }
  auto runtime = runtime_folder();
  auto folder = runtime ? Folder::open(*runtime) : Result<Folder>(fail(runtime.error()));
  if (!folder) return;
  for (const auto& name : folder->names()) {
    auto owner = process_id_in(name, kSecretPrefix, kSecretSuffix);
    if (owner && *owner != current_process_id() && !process_is_running(*owner)) (void)folder->remove(name);
  }
}

// SIGTERM, SIGINT and SIGHUP end the program as quit_app does, so it cleans up after itself.
EndSignalWatcher end_on_signal(App& app) {
  return EndSignalWatcher([&app] { app.shell().post([&app] { (void)end_program(app); }); });
}

// The desktop shell's toolkit ends the process itself when the session's X server goes away; the
// take is stopped on the way out all the same.
std::atomic<App*> g_looping_app{nullptr};

void stop_take_at_exit() {
  if (App* app = g_looping_app.exchange(nullptr)) stop_running_take(*app);
}

// The loop, then the take it leaves running: whatever ended the program, the take is stopped as
// the stop button would, so that its files are whole and the library lists it.
int run_loop(App& app) {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(stop_take_at_exit); });
  g_looping_app = &app;
  int exit_code = app.run();
  g_looping_app = nullptr;
  stop_running_take(app);
  return exit_code;
}

// An installed update runs in this process's place once everything of this one is torn down.
int restart_if_updated(std::unique_ptr<App> app, int exit_code, const RunOptions& options) {
  auto executable = app->restart_executable();
  app.reset();
  if (!executable || options.argv == nullptr) return exit_code;
  auto restarted = restart_into(*executable, options.argv);
  std::cerr << "the updated program could not start: " << restarted.error() << std::endl;
  return exit_code;
}

}  // namespace

// The headless shell hands the secret to a test harness through a file only the user can read.
Result<std::filesystem::path> write_secret_file(const std::string& secret, const std::string& name) {
  auto folder = runtime_folder();
  if (!folder) return fail(folder.error());
  std::filesystem::path path = *folder / (name + "-" + std::to_string(current_process_id()) + ".secret");
  auto file = OutputFile::create(path, OutputFile::Create::replace_regular, 0600);
  if (!file) return fail(file.error());
  Status written = file->write_all(secret);
  if (written) written = file->close();
  if (!written) return fail("the secret file could not be written");
  return path;
}

void stop_running_take(App& app) {
  auto* state = app.states().try_get<RecorderState>();
  if (state == nullptr || !is_recording(*state)) return;
  if (auto stopped = stop_recording(*state); !stopped) {
    std::cerr << "[pelko] the running take could not be stopped: " << stopped.error() << std::endl;
  }
}

Result<int> run_headless(App& app, const std::string& name) {
  auto secret_file = write_secret_file(app.secret(), name);
  if (!secret_file) return fail(secret_file.error());
  std::cout << app.server().origin() << "\n" << secret_file->string() << std::endl;
  auto watcher = end_on_signal(app);
  int exit_code = run_loop(app);
  std::filesystem::remove(*secret_file);
  return exit_code;
}

std::optional<std::string> refuse_install_while_recording(App& app) {
  auto* recorder = app.states().try_get<RecorderState>();
  if (recorder == nullptr) return std::nullopt;
  auto active = recorder->active.lock();
  if (!active) return active.error();
  if (**active) return "A recording is running. Finish it, then update.";
  return std::nullopt;
}

namespace {

std::vector<std::filesystem::path> file_system_scope() {
  std::vector<std::filesystem::path> roots;
  if (auto videos = videos_folder()) roots.push_back(*videos);
  if (auto recordings = recordings_folder_path()) roots.push_back(*recordings);
  return roots;
}

OpenerOptions desktop_opener() {
  OpenerOptions options;
  options.allowed = is_allowed_url;
  options.open_url = open_with_default_handler;
  options.reveal = [](const std::string& path) -> Status {
    auto shown = reveal_in_explorer(path);
    if (!shown) return fail(shown.error());
    return {};
  };
  return options;
}

}  // namespace

void configure(Builder& builder, std::vector<std::string> arguments) {
  auto folder = runtime_folder([](const std::string& note) { std::cerr << note << std::endl; });
  if (folder) {
    builder.plugin(std::make_unique<SingleInstancePlugin>(*folder, std::move(arguments), on_second_instance));
  } else {
    // Without a private folder there is no safe place for the hand-over socket.
    std::cerr << "running without single instance: " << folder.error() << std::endl;
  }
  builder.plugin(std::make_unique<FsPlugin>(file_system_scope));
  builder.plugin(std::make_unique<OpenerPlugin>(desktop_opener()));
  UpdaterOptions updater;
  updater.install_guard = refuse_install_while_recording;
  builder.plugin(std::make_unique<UpdaterPlugin>(std::move(updater)));
  builder.manage(std::make_shared<ExportState>());
  builder.manage(std::make_shared<ExportEngineState>());
  // A page that goes with a file half written leaves no part of it; another socket's files stay.
  builder.on_socket_closed([](App& app, std::uint64_t connection) {
    if (auto* exports = app.states().try_get<ExportState>()) (void)export_abort(*exports, connection);
  });
  builder.setup(setup);
  builder.on_window_event(on_window_event);
  builder.manage(std::make_shared<RecorderState>());
  builder.invoke_handler(invoke_handler);
}

int run(const RunOptions& options) {
  std::vector<std::string> arguments;
  for (int i = 0; options.argc != nullptr && i < *options.argc; ++i) arguments.emplace_back(options.argv[i]);
  startup_step("run");
  Builder builder;
  configure(builder, std::move(arguments));
  builder.faults(options.faults);

  std::optional<AppContext> context;
  bool context_failed = false;
  Status thread =
      options.fail_context_thread ? fail(os_error_text(EAGAIN)) : run_on_thread_with_stack(kContextStackBytes, [&] {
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

  startup_step("application context built");
  auto make_shell = [&options]() -> std::unique_ptr<Shell> {
    if (options.headless) return std::make_unique<HeadlessShell>();
    return options.desktop_shell(*options.argc, options.argv);
  };
  auto app = options.fail_app_build ? Result<std::unique_ptr<App>>(fail("a plugin failed to start"))
                                    : builder.build(std::move(*context), make_shell);
  if (!app) {
    std::cerr << "error while running Pelko: " << app.error() << std::endl;
    return kStartupFailure;
  }

  if (auto code = (*app)->early_exit()) return *code;
  startup_step("application built");
  remove_leftovers(**app);
  startup_step("leftovers removed");
  if (options.headless) {
    auto exit_code = run_headless(**app, "pelko");
    if (!exit_code) {
      std::cerr << "error while running Pelko: " << exit_code.error() << std::endl;
      return kStartupFailure;
    }
    return restart_if_updated(std::move(*app), *exit_code, options);
  }
  int exit_code = 0;
  {
    auto watcher = end_on_signal(**app);
    exit_code = run_loop(**app);
  }
  return restart_if_updated(std::move(*app), exit_code, options);
}

}  // namespace pelko

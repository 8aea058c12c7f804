#pragma once

// The updater, as the page reaches it over its socket (names, arguments and answers):
//   "updater:check" {timeout?: ms}  -> null, or {version, notes, date, url, signature}
//       the endpoint answered 204, or a release no newer than ours, is null; a newer release whose
//       url is not HTTPS is an error.
//   "updater:download" {progressId?} -> null once the package is downloaded and its signature
//       holds; needs a check that found an update first.
//   "updater:install" {} -> null, then the program ends (exit code 0) and starts the new one;
//       refused while a recording runs, with the guard's text ("A recording is running. Finish it,
//       then update.").
//   "updater:download_and_install" {progressId?} -> both in turn.
// While downloading, the calling socket alone hears the event "updater://download-progress" (sent
// as any event, {event, payload}, with no "event:listen" needed) with the payload
// {id: progressId or null, event, data}:
//   {event: "Started", data: {contentLength: bytes or null}}
//   {event: "Progress", data: {chunkLength: bytes}}   (the chunks add up to the package's size)
//   {event: "Finished", data: null}                    (downloaded and verified)
// Failures are plain error texts, as for every command.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "framework/app.h"
#include "framework/plugins/updater/https.h"
#include "framework/plugins/updater/release.h"
#include "framework/plugins/updater/signature.h"
#include "platform/fd/unique_fd.h"

namespace pelko {

struct UpdaterOptions {
  // The executable an update replaces; empty: the running one.
  std::filesystem::path target;
  // A download that receives no byte for this long fails.
  std::chrono::milliseconds stall_timeout{30000};
  // Tests only: the one certificate authority trusted in place of the system's.
  std::optional<std::filesystem::path> test_ca_file;
  // A text refuses the install (a recording is running); consulted on the loop's thread.
  std::function<std::optional<std::string>(App&)> install_guard;
};

inline constexpr const char* kUpdaterProgressEvent = "updater://download-progress";

class UpdaterPlugin final : public Plugin {
 public:
  explicit UpdaterPlugin(UpdaterOptions options = {});
  ~UpdaterPlugin() override;

  std::string_view name() const override { return "updater"; }
  Status start(App& app) override;
  bool handle(App& app, Invocation& call) override;

 private:
  // A verified package waiting beside the target, held open so that what is installed is what
  // was verified.
  struct Package {
    std::filesystem::path path;
    UniqueFd fd;
  };

  void run_worker();
  void post_work(std::function<void()> work);
  Result<json> check(const Invocation& call);
  Status download(const Invocation& call);
  void install(App& app, Invocation call);
  void drop_package();

  UpdaterOptions options_;
  UpdaterSettings settings_;
  std::string current_version_;
  Result<SigningKey> key_ = fail("the updater has not started");

  std::mutex mutex_;
  std::optional<Release> available_;
  std::optional<Package> package_;
  bool downloading_ = false;

  // Checks and downloads run here, one at a time, off the loop and off the server's thread.
  std::mutex work_mutex_;
  std::condition_variable work_ready_;
  std::deque<std::function<void()>> work_;
  std::atomic<bool> stopping_{false};
  std::thread worker_;
};

// Runs the installed executable in place of this process; returns only when that fails.
Status restart_into(const std::filesystem::path& executable, char** argv);

}  // namespace pelko

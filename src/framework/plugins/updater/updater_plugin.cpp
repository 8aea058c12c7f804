#include "framework/plugins/updater/updater_plugin.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/fd/unique_fd.h"

namespace pelko {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxReleaseBytes = 1u << 20;
constexpr std::uint64_t kMaxPackageBytes = 2ull << 30;
constexpr std::chrono::milliseconds kDefaultCheckTimeout{30000};
constexpr std::string_view kTarget = "linux";

// A download still running writes at least every stall timeout; older files were left by a run
// that ended mid-download or before its install.
constexpr auto kAbandonedAfter = std::chrono::hours(1);

std::string temporary_prefix(const fs::path& target) {
  std::string prefix(1, '.');
  prefix += target.filename().string();
  prefix += ".update-";
  return prefix;
}

void remove_abandoned_packages(const fs::path& target) {
  std::error_code error;
  std::string prefix = temporary_prefix(target);
  auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end; it.increment(error)) {
    if (!it->path().filename().string().starts_with(prefix)) continue;
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || ignored) continue;
    auto written = it->last_write_time(ignored);
    if (!ignored && now - written > kAbandonedAfter) fs::remove(it->path(), ignored);
  }
}

json progress(const json& id, const char* event, json data) {
  return {{"id", id}, {"event", event}, {"data", std::move(data)}};
}

void notify(const Invocation& call, const json& payload) {
  if (call.notify) call.notify(kUpdaterProgressEvent, payload);
}

const json& args_of(const Invocation& call) {
  static const json empty = json::object();
  const json* args = std::get_if<json>(&call.body);
  return args != nullptr && args->is_object() ? *args : empty;
}

}  // namespace

UpdaterPlugin::UpdaterPlugin(UpdaterOptions options) : options_(std::move(options)) {}

UpdaterPlugin::~UpdaterPlugin() {
  {
    // Under the worker's lock, so that the worker cannot miss it between its look and its wait.
    std::lock_guard lock(work_mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  if (worker_.joinable()) worker_.join();
  drop_package();
}

Status UpdaterPlugin::start(App& app) {
  settings_ = app.context().config.updater;
  current_version_ = app.context().config.version;
  key_ = read_signing_key(settings_.pubkey);
  if (options_.target.empty()) {
    std::error_code error;
    options_.target = fs::read_symlink("/proc/self/exe", error);
    if (error) return fail("the running executable cannot be found: " + error.message());
  }
  remove_abandoned_packages(options_.target);
  https_global_init();
  worker_ = std::thread([this] { run_worker(); });
  return {};
}

void UpdaterPlugin::run_worker() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(work_mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || !work_.empty(); });
      if (stopping_) return;
      work = std::move(work_.front());
      work_.pop_front();
    }
    work();
  }
}

void UpdaterPlugin::post_work(std::function<void()> work) {
  {
    std::lock_guard lock(work_mutex_);
    work_.push_back(std::move(work));
  }
  work_ready_.notify_one();
}

bool UpdaterPlugin::handle(App& app, Invocation& call) {
  if (!call.command.starts_with("updater:")) return false;
  const std::string& cmd = call.command;
  if (cmd == "updater:check") {
    post_work([this, call] { call.answer(check(call)); });
  } else if (cmd == "updater:download") {
    post_work([this, call] {
      auto done = download(call);
      call.answer(done ? Result<json>(json(nullptr)) : Result<json>(fail(done.error())));
    });
  } else if (cmd == "updater:install") {
    app.shell().post([this, &app, call] { install(app, call); });
  } else if (cmd == "updater:download_and_install") {
    post_work([this, &app, call] {
      if (auto done = download(call); !done) return call.answer(fail(done.error()));
      app.shell().post([this, &app, call] { install(app, call); });
    });
  } else {
    call.answer(fail(unknown_command_text(cmd)));
  }
  return true;
}

Result<json> UpdaterPlugin::check(const Invocation& call) {
  HttpsOptions https;
  https.ca_file = options_.test_ca_file;
  https.timeout = kDefaultCheckTimeout;
  https.cancel = &stopping_;
  https.accept = "application/json";
  if (auto timeout = args_of(call).find("timeout"); timeout != args_of(call).end() && !timeout->is_null()) {
    if (!timeout->is_number() || timeout->get<double>() <= 0) {
      return fail(invalid_args_text(call.command, "timeout", "expected a positive number of milliseconds"));
    }
    https.timeout = std::chrono::milliseconds(static_cast<long long>(timeout->get<double>()));
  }
  if (settings_.endpoints.empty()) return fail("the updater has no endpoint");
  Result<std::optional<Release>> found = fail("the updater has no endpoint");
  // The first endpoint that gives an answer decides.
  for (const std::string& endpoint : settings_.endpoints) {
    std::string url = fill_endpoint(endpoint, kTarget, build_arch(), current_version_);
    auto answer = https_get(url, https, kMaxReleaseBytes);
    if (!answer) {
      found = fail("the update check failed: " + answer.error());
      continue;
    }
    found = read_release(answer->status, answer->body, current_version_);
    break;
  }
  std::lock_guard lock(mutex_);
  available_.reset();
  if (!found) return fail(found.error());
  available_ = *found;
  if (!*found) return json(nullptr);
  return release_json(**found);
}

Status UpdaterPlugin::download(const Invocation& call) {
  Release release;
  {
    std::lock_guard lock(mutex_);
    if (downloading_) return fail("an update is already downloading");
    if (!available_) return fail("there is no update to download; check for one first");
    release = *available_;
    downloading_ = true;
  }
  drop_package();
  struct Done {
    UpdaterPlugin* self;
    ~Done() {
      std::lock_guard lock(self->mutex_);
      self->downloading_ = false;
    }
  } done{this};
  if (!key_) return fail(key_.error());

  // Beside the target, so that the install is a rename on one file system.
  fs::path pattern = options_.target.parent_path() / (temporary_prefix(options_.target) + "XXXXXX");
  std::string name = pattern.string();
  UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd.valid()) return fail("the update cannot be stored: " + os_error_text(errno));
  fs::path path = name;
  auto discard = [&](std::string error) -> Status {
    fd.reset();
    ::unlink(path.c_str());
    return fail(std::move(error));
  };

  json id = args_of(call).value("progressId", json());
  std::uint64_t received = 0;
  bool started = false;
  DownloadSink sink;
  sink.started = [&](std::optional<std::uint64_t> length) {
    started = true;
    notify(call, progress(id, "Started", {{"contentLength", length ? json(*length) : json()}}));
  };
  sink.chunk = [&](std::string_view bytes) -> Status {
    received += bytes.size();
    if (received > kMaxPackageBytes) return fail("the update is too large");
    if (int error = write_all(fd.get(), bytes); error != 0) return fail(os_error_text(error));
    notify(call, progress(id, "Progress", {{"chunkLength", bytes.size()}}));
    return {};
  };
  HttpsOptions https;
  https.ca_file = options_.test_ca_file;
  https.stall = options_.stall_timeout;
  https.cancel = &stopping_;
  auto status = https_download(release.url, https, sink);
  if (!status) return discard("the update did not download: " + status.error());
  if (*status != 200 || !started) return discard("the update server answered HTTP " + std::to_string(*status));
  if (::fsync(fd.get()) != 0) return discard("the update cannot be stored: " + os_error_text(errno));
  if (auto verified = verify_signed_file(fd.get(), release.signature, *key_); !verified) {
    return discard(verified.error());
  }
  {
    std::lock_guard lock(mutex_);
    package_ = Package{path, std::move(fd)};
  }
  notify(call, progress(id, "Finished", nullptr));
  return {};
}

void UpdaterPlugin::install(App& app, Invocation call) {
  std::optional<Package> package;
  {
    std::lock_guard lock(mutex_);
    if (downloading_) return call.answer(fail("an update is still downloading"));
    if (!package_) return call.answer(fail("there is no downloaded update to install"));
    // Checked on the loop, where recordings start: none can begin before the exit below.
    if (options_.install_guard) {
      if (auto refusal = options_.install_guard(app)) return call.answer(fail(*refusal));
    }
    package = std::exchange(package_, std::nullopt);
  }
  UniqueFd fd = std::move(package->fd);
  auto discard = [&](const std::string& error) {
    fd.reset();
    ::unlink(package->path.c_str());
    call.answer(fail("the update cannot be installed: " + error));
  };
  if (::fchmod(fd.get(), 0755) != 0) return discard(os_error_text(errno));
  if (::rename(package->path.c_str(), options_.target.c_str()) != 0) return discard(os_error_text(errno));
  fd.reset();
  app.restart_after_exit(options_.target);
  call.answer(json(nullptr));
  if (!app.request_exit(0)) std::exit(0);
}

void UpdaterPlugin::drop_package() {
  std::lock_guard lock(mutex_);
  if (!package_) return;
  ::unlink(package_->path.c_str());
  package_.reset();
}

Status restart_into(const fs::path& executable, char** argv) {
  ::execv(executable.c_str(), argv);
  return fail(os_error_text(errno));
}

}  // namespace pelko

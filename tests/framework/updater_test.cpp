// The updater plugin as a page reaches it over its socket, against an HTTPS server on 127.0.0.1
// whose certificate and signing keys are made here: the check, the download with its progress and
// its signature, and the install over a copy of the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "app/startup.h"
#include "framework/base64.h"
#include "framework/plugins/updater/release.h"
#include "framework/plugins/updater/updater_plugin.h"
#include "recorder/recorder_state.h"
#include "support/https_server.h"
#include "support/running_app.h"
#include "support/scratch.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using Reply = test::HttpsServer::Reply;

void run_tool(const std::string& command) {
  std::string quiet = command + " >/dev/null 2>&1";
  if (std::system(quiet.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A self-signed certificate for 127.0.0.1.
void make_certificate(const fs::path& folder, const std::string& name) {
  run_tool(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout " +
      (folder / (name + ".key")).string() + " -out " + (folder / (name + ".pem")).string());
}

// A minisign key pair without a password; answers the public key setting (base64 of its file).
std::string make_signing_key(const fs::path& folder, const std::string& name) {
  fs::path pub = folder / (name + ".pub");
  run_tool("minisign -G -f -W -p " + pub.string() + " -s " + (folder / (name + ".key")).string());
  return base64_encode(read_file(pub));
}

// The base64 of the ".minisig" text for `file`, as the endpoint sends it.
std::string sign(const fs::path& folder, const std::string& key, const fs::path& file, bool legacy = false) {
  fs::path sig = file.string() + ".minisig";
  run_tool("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + (folder / (key + ".key")).string() + " -m " +
           file.string() + " -x " + sig.string() + " -t 'pelko 1.2.0'");
  return base64_encode(read_file(sig));
}

// Half a megabyte of bytes that differ from place to place.
std::string package_bytes(unsigned seed) {
  std::string bytes(512 * 1024 + 123, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kEndpointPath = "/api/update/linux/" + std::string(build_arch()) + "/1.0.0";

// Keys, certificates and packages are made once for all the tests here.
class UpdaterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keys_ = new test::ScratchFolder("pelko-updater-keys");
    make_certificate(keys_->path(), "trusted");
    make_certificate(keys_->path(), "untrusted");
    pubkey_ = make_signing_key(keys_->path(), "release");
    make_signing_key(keys_->path(), "other");
    write_file(*keys_ / "package", package_bytes(1));
    write_file(*keys_ / "another", package_bytes(2));
  }
  static void TearDownTestSuite() { delete keys_; }

  void SetUp() override {
    fs::create_directories(target_folder());
    write_file(target(), "the program as installed");
    fs::permissions(target(), fs::perms(0700));
  }

  fs::path target_folder() const { return scratch_ / "bin"; }
  fs::path target() const { return target_folder() / "pelko"; }
  static fs::path key_file(const std::string& name) { return *keys_ / name; }
  static std::string package() { return read_file(*keys_ / "package"); }

  // The endpoint announces `version` with the package at `path` on the trusted server.
  Reply release(const std::string& version, const std::string& signature, const std::string& path = "/pelko-1.2.0") {
    json body = {{"version", version},
                 {"notes", "Faster export."},
                 {"date", "2026-12-01T10:00:00Z"},
                 {"url", server_.url(path)},
                 {"signature", signature}};
    return Reply{200, body.dump()};
  }

  std::unique_ptr<test::RunningApp> start_app(std::chrono::milliseconds stall = std::chrono::milliseconds(30000),
                                              std::string endpoint = "") {
    if (endpoint.empty()) endpoint = server_.url("/api/update/{{target}}/{{arch}}/{{current_version}}");
    return std::make_unique<test::RunningApp>(
        CommandTable{},
        [endpoint](AppContext& context) {
          context.config.updater.endpoints = {endpoint};
          context.config.updater.pubkey = pubkey_;
        },
        false,
        [this, stall](Builder& builder) {
          builder.manage(std::make_shared<RecorderState>());
          UpdaterOptions options;
          options.target = target();
          options.stall_timeout = stall;
          options.test_ca_file = key_file("trusted.pem");
          options.install_guard = refuse_install_while_recording;
          builder.plugin(std::make_unique<UpdaterPlugin>(std::move(options)));
        });
  }

  static json outcome(const json& answer) {
    if (answer["ok"] == true) return {{"ok", answer["value"]}};
    return {{"error", answer["error"]}};
  }

  // The progress events a successful download sent before its answer, up to "Finished".
  static std::vector<json> progress_events(test::WsClient& page) {
    std::vector<json> events;
    do {
      json message = page.receive();
      EXPECT_EQ(message["event"], kUpdaterProgressEvent);
      events.push_back(message["payload"]);
    } while (events.back()["event"] != "Finished");
    return events;
  }

  static inline test::ScratchFolder* keys_ = nullptr;
  static inline std::string pubkey_;
  test::ScratchFolder scratch_{"pelko-updater"};
  test::HttpsServer server_{key_file("trusted.pem"), key_file("trusted.key")};
};

TEST_F(UpdaterTest, CheckAnswersOnlyANewerReleaseWithAnHttpsAddress) {
  std::string signature = sign(keys_->path(), "release", key_file("package"));
  json newer = {{"version", "1.2.0"},
                {"notes", "Faster export."},
                {"date", "2026-12-01T10:00:00Z"},
                {"url", server_.url("/pelko-1.2.0")},
                {"signature", signature}};
  json plain_http = newer;
  plain_http["url"] = "http://127.0.0.1:" + std::to_string(server_.port()) + "/pelko-1.2.0";
  struct Case {
    const char* name;
    Reply reply;
    json expected;  // {"ok": value} or {"error": text}
  };
  const std::vector<Case> cases = {
      {"204 is none", Reply{204, ""}, {{"ok", nullptr}}},
      {"an older release is none", release("0.9.3", signature), {{"ok", nullptr}}},
      {"the same version is none", release("1.0.0", signature), {{"ok", nullptr}}},
      {"a pre-release of ours is none", release("1.0.0-beta", signature), {{"ok", nullptr}}},
      {"a newer release comes with its fields", Reply{200, newer.dump()}, {{"ok", newer}}},
      {"a newer release on plain HTTP is refused",
       Reply{200, plain_http.dump()},
       {{"error", "the update's address is not HTTPS"}}},
      {"a release without a signature is refused",
       Reply{200, json{{"version", "1.2.0"}, {"url", newer["url"]}}.dump()},
       {{"error", "the update server's answer has no signature"}}},
      {"an answer that is not JSON is refused",
       Reply{200, "<html>"},
       {{"error", "the update server's answer is not a release"}}},
  };
  auto app = start_app();
  test::WsClient page(app->port(), "main", app->secret());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.route(kEndpointPath, c.reply);
    EXPECT_EQ(outcome(page.call("updater:check", {{"timeout", 20000}})), c.expected);
  }
}

TEST_F(UpdaterTest, CheckRefusesWhatIsNotVerifiedHttps) {
  test::HttpsServer untrusted(key_file("untrusted.pem"), key_file("untrusted.key"));
  untrusted.route(kEndpointPath, release("1.2.0", "x"));
  server_.route("/moved", Reply{302, "", "http://127.0.0.1:" + std::to_string(untrusted.port()) + kEndpointPath});
  struct Case {
    const char* name;
    std::string endpoint;
    const char* error_part;
  };
  const std::vector<Case> cases = {
      {"a certificate no authority we trust signed", untrusted.url(kEndpointPath), "certificate"},
      {"a redirect to plain HTTP", server_.url("/moved"), "the update check failed"},
      {"a server error", server_.url("/missing"), "404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = start_app(std::chrono::milliseconds(30000), c.endpoint);
    test::WsClient page(app->port(), "main", app->secret());
    json answer = page.call("updater:check");
    ASSERT_EQ(answer["ok"], false);
    EXPECT_NE(answer["error"].get<std::string>().find(c.error_part), std::string::npos) << answer["error"];
  }
  EXPECT_EQ(untrusted.requests(), 0) << "no request reaches the untrusted server";
}

TEST_F(UpdaterTest, AGoodPackageReplacesTheProgramAndAsksForARestart) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "signed over the whole file" : "signed over its digest");
    SetUp();
    server_.route(kEndpointPath, release("1.2.0", sign(keys_->path(), "release", key_file("package"), legacy)));
    server_.route("/pelko-1.2.0", Reply{200, package()});
    auto app = start_app();
    test::WsClient page(app->port(), "main", app->secret());
    ASSERT_EQ(page.call("updater:check")["ok"], true);
    json downloaded = page.call("updater:download", {{"progressId", 7}});
    ASSERT_EQ(outcome(downloaded), json({{"ok", nullptr}}));

    std::vector<json> events = progress_events(page);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), json({{"id", 7}, {"event", "Started"}, {"data", {{"contentLength", package().size()}}}}));
    EXPECT_EQ(events.back(), json({{"id", 7}, {"event", "Finished"}, {"data", nullptr}}));
    std::size_t sum = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i]["event"], "Progress");
      sum += events[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(sum, package().size());
    EXPECT_EQ(read_file(target()), "the program as installed") << "nothing is installed before install";

    ASSERT_EQ(outcome(page.call("updater:install")), json({{"ok", nullptr}}));
    EXPECT_EQ(app->wait_for_exit(std::chrono::seconds(5)), 0);
    EXPECT_EQ(read_file(target()), package());
    struct stat info;
    ASSERT_EQ(::stat(target().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(app->app().restart_executable(), target());
    EXPECT_EQ(names_in(target_folder()), std::vector<std::string>{"pelko"});
  }
}

TEST_F(UpdaterTest, ABadSignatureIsRefusedAndLeavesNothingBehind) {
  std::string good = sign(keys_->path(), "release", key_file("package"));
  std::string flipped = package();
  flipped[flipped.size() / 2] ^= 0x01;
  // The trusted comment edited, its signature kept.
  std::string text = *base64_decode(good);
  std::string edited = text;
  edited.replace(edited.find("pelko 1.2.0"), 11, "pelko 9.9.9");
  struct Case {
    const char* name;
    std::string signature;
    std::string served;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"a flipped byte", good, flipped, "the update does not match its signature"},
      {"another file's signature", sign(keys_->path(), "release", key_file("another")), package(),
       "the update does not match its signature"},
      {"another key", sign(keys_->path(), "other", key_file("package")), package(),
       "the update is signed with another key"},
      {"an edited trusted comment", base64_encode(edited), package(),
       "the update's trusted comment does not match its signature"},
      {"a signature that is not one", base64_encode("untrusted comment: x\nnonsense\n"), package(),
       "the update's signature cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.route(kEndpointPath, release("1.2.0", c.signature));
    server_.route("/pelko-1.2.0", Reply{200, c.served});
    auto app = start_app();
    test::WsClient page(app->port(), "main", app->secret());
    ASSERT_EQ(page.call("updater:check")["ok"], true);
    EXPECT_EQ(outcome(page.call("updater:download_and_install")), json({{"error", c.error}}));
    EXPECT_EQ(outcome(page.call("updater:install")), json({{"error", "there is no downloaded update to install"}}));
    EXPECT_EQ(read_file(target()), "the program as installed");
    EXPECT_EQ(names_in(target_folder()), std::vector<std::string>{"pelko"});
    EXPECT_EQ(app->app().restart_executable(), std::nullopt);
  }
}

TEST_F(UpdaterTest, ADownloadThatStopsHalfwayFailsAfterTheStallTimeout) {
  server_.route(kEndpointPath, release("1.2.0", sign(keys_->path(), "release", key_file("package"))));
  Reply half{200, package()};
  half.hold_after = package().size() / 2;
  server_.route("/pelko-1.2.0", half);
  auto app = start_app(std::chrono::milliseconds(400));
  test::WsClient page(app->port(), "main", app->secret());
  ASSERT_EQ(page.call("updater:check")["ok"], true);
  auto began = std::chrono::steady_clock::now();
  json answer = page.call("updater:download");
  auto waited = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(outcome(answer), json({{"error", "the update did not download: no data arrived for 400 ms"}}));
  EXPECT_GE(waited, std::chrono::milliseconds(400));
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_EQ(names_in(target_folder()), std::vector<std::string>{"pelko"});
}

TEST_F(UpdaterTest, ARecordingStartedDuringTheDownloadKeepsTheProgramAsItIs) {
  server_.route(kEndpointPath, release("1.2.0", sign(keys_->path(), "release", key_file("package"))));
  Reply gated{200, package()};
  gated.hold_after = 1000;
  gated.release = std::make_shared<std::atomic<bool>>(false);
  server_.route("/pelko-1.2.0", gated);
  auto app = start_app();
  test::WsClient page(app->port(), "main", app->secret());
  ASSERT_EQ(page.call("updater:check")["ok"], true);
  page.send({{"id", 99}, {"cmd", "updater:download_and_install"}, {"args", json::object()}});
  // The first bytes are in; a recording starts before the rest.
  for (;;) {
    json message = page.receive();
    ASSERT_FALSE(message.contains("id")) << message;
    if (message["payload"]["event"] == "Progress") break;
  }
  app->on_loop(
      [](App& a) { **a.states().try_get<RecorderState>()->active.lock() = std::make_unique<ActiveRecording>(); });
  gated.release->store(true);
  json answer;
  do answer = page.receive();
  while (!answer.contains("id"));
  EXPECT_EQ(outcome(answer), json({{"error", "A recording is running. Finish it, then update."}}));
  EXPECT_EQ(read_file(target()), "the program as installed");
  EXPECT_EQ(app->app().restart_executable(), std::nullopt);

  // The package stays verified: once the recording is over, it installs.
  app->on_loop([](App& a) { (**a.states().try_get<RecorderState>()->active.lock()).reset(); });
  ASSERT_EQ(outcome(page.call("updater:install")), json({{"ok", nullptr}}));
  EXPECT_EQ(app->wait_for_exit(std::chrono::seconds(5)), 0);
  EXPECT_EQ(read_file(target()), package());
}

TEST_F(UpdaterTest, PackagesAbandonedByAnEarlierRunAreClearedAtStartWhileRecentOnesStay) {
  fs::path abandoned = target_folder() / ".pelko.update-OLD123";
  fs::path recent = target_folder() / ".pelko.update-NEW456";
  fs::path other = target_folder() / ".other.update-OLD789";
  for (const fs::path& path : {abandoned, recent, other}) write_file(path, "part of a package");
  auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
  fs::last_write_time(abandoned, two_hours_ago);
  fs::last_write_time(other, two_hours_ago);
  auto app = start_app();
  EXPECT_EQ(names_in(target_folder()),
            (std::vector<std::string>{".other.update-OLD789", ".pelko.update-NEW456", "pelko"}));
}

}  // namespace
}  // namespace pelko

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/ipc/asset_protocol.h"
#include "support/running_app.h"
#include "support/scratch.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Videos/Pelko is the scope; Videos itself and everything else is outside.
class AssetProtocol : public ::testing::Test {
 protected:
  AssetProtocol() {
    root_ = scratch_.path();
    scope_ = root_ / "Videos" / "Pelko";
    fs::create_directories(scope_ / "sub");
    write(scope_ / "rec-1.mp4", "0123456789");
    write(scope_ / "sub" / "deep.wav", "deep");
    write(root_ / "Videos" / "outside.mp4", "secret video");
    write(root_ / "elsewhere.txt", "elsewhere");
    fs::create_symlink(root_ / "elsewhere.txt", scope_ / "link-out.mp4");
    fs::create_symlink(scope_ / "rec-1.mp4", scope_ / "link-in.mp4");
    fs::path scope = scope_;
    app_ = std::make_unique<test::RunningApp>(CommandTable{}, [scope](AppContext& context) {
      context.config.asset_scope = [scope]() -> std::optional<fs::path> { return scope; };
    });
  }
  ~AssetProtocol() override { app_.reset(); }

  static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  // The page's URL for a path: every byte but unreserved ones and "/" percent-encoded.
  static std::string url(const std::string& path) {
    std::string out = "/asset/";
    for (unsigned char c : path) {
      if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
      else {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += hex;
      }
    }
    return out;
  }

  test::HttpReply get(const std::string& path, std::map<std::string, std::string> headers = {}) {
    headers.emplace("X-Pelko-Token", app_->secret());
    return test::http_get(app_->port(), url(path), headers);
  }

  test::ScratchFolder scratch_{"pelko-asset"};
  fs::path root_, scope_;
  std::unique_ptr<test::RunningApp> app_;
};

TEST_F(AssetProtocol, ServesFilesInsideTheScopeWithRanges) {
  struct Case {
    const char* name;
    std::string path;
    std::string range;
    int status;
    std::string body;
    std::string content_range;
  };
  const std::string rec = scope_ / "rec-1.mp4";
  const std::vector<Case> cases = {
      {"whole file", rec, "", 200, "0123456789", ""},
      {"a range", rec, "bytes=2-5", 206, "2345", "bytes 2-5/10"},
      {"open-ended", rec, "bytes=7-", 206, "789", "bytes 7-9/10"},
      {"suffix", rec, "bytes=-3", 206, "789", "bytes 7-9/10"},
      {"end past the size", rec, "bytes=8-100", 206, "89", "bytes 8-9/10"},
      {"start past the size", rec, "bytes=10-", 416, "", "bytes */10"},
      {"subfolder", scope_ / "sub" / "deep.wav", "", 200, "deep", ""},
      {"link that stays inside", scope_ / "link-in.mp4", "", 200, "0123456789", ""},
      {"dot-dot back inside", (scope_ / "sub" / ".." / "rec-1.mp4").string(), "", 200, "0123456789", ""},
      {"missing inside", scope_ / "nope.mp4", "", 404, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> headers;
    if (!c.range.empty()) headers["Range"] = c.range;
    auto reply = get(c.path, headers);
    EXPECT_EQ(reply.status, c.status);
    if (c.status == 404) continue;
    EXPECT_EQ(reply.body, c.body);
    EXPECT_EQ(reply.headers["Accept-Ranges"], "bytes");
    if (!c.content_range.empty()) EXPECT_EQ(reply.headers["Content-Range"], c.content_range);
  }
  EXPECT_EQ(get(rec).headers["Content-Type"], "video/mp4");
}

TEST_F(AssetProtocol, RefusesEverythingOutsideTheScope) {
  const std::vector<std::string> refused = {
      (root_ / "Videos" / "outside.mp4").string(),
      (scope_ / ".." / "outside.mp4").string(),
      (scope_ / "sub" / ".." / ".." / "outside.mp4").string(),
      (scope_ / "link-out.mp4").string(),
      (root_ / "elsewhere.txt").string(),
      scope_.string(),
      "/etc/passwd",
      "relative/rec-1.mp4",
  };
  for (const auto& path : refused) {
    auto reply = get(path);
    EXPECT_EQ(reply.status, 403) << path;
    EXPECT_EQ(reply.body.find("secret video"), std::string::npos);
    EXPECT_EQ(reply.body.find("elsewhere"), std::string::npos);
  }
  // A sibling folder whose name only starts with the scope's name is outside too.
  fs::create_directories(root_ / "Videos" / "Pelko2");
  write(root_ / "Videos" / "Pelko2" / "x.mp4", "x");
  EXPECT_EQ(get((root_ / "Videos" / "Pelko2" / "x.mp4").string()).status, 403);
  // Without the secret nothing is served, not even inside the scope.
  EXPECT_EQ(test::http_get(app_->port(), url(scope_ / "rec-1.mp4")).status, 403);
  // Malformed escapes are refused rather than guessed at.
  EXPECT_EQ(test::http_get(app_->port(), "/asset/%2", {{"X-Pelko-Token", app_->secret()}}).status, 403);
  EXPECT_EQ(test::http_get(app_->port(), "/asset/%00etc", {{"X-Pelko-Token", app_->secret()}}).status, 403);
}

TEST_F(AssetProtocol, SixWindowsAndLargeDownloadsDoNotHoldUpACommand) {
  // A 64 MiB video fetched whole by twelve media-style connections that do not read: their
  // responses stay in flight for the whole test.
  {
    std::ofstream big(scope_ / "big.mp4", std::ios::binary);
    std::string block(1 << 20, 'v');
    for (int i = 0; i < 64; ++i) big << block;
  }
  test::asio::io_context io;  // outlives the streams that use it
  std::vector<std::unique_ptr<test::beast::tcp_stream>> downloads;
  for (int i = 0; i < 12; ++i) {
    auto stream = std::make_unique<test::beast::tcp_stream>(io);
    stream->connect(test::tcp::endpoint(test::asio::ip::make_address("127.0.0.1"), app_->port()));
    test::http::request<test::http::empty_body> request{test::http::verb::get, url(scope_ / "big.mp4"), 11};
    request.set(test::http::field::host, "127.0.0.1:" + std::to_string(app_->port()));
    request.set("X-Pelko-Token", app_->secret());
    request.set(test::http::field::range, "bytes=" + std::to_string(i) + "-");
    test::http::write(*stream, request);
    downloads.push_back(std::move(stream));
  }
  std::vector<std::unique_ptr<test::WsClient>> windows;
  for (const char* label : {"main", "launcher", "picker", "recborder", "prompter", "countdown"}) {
    windows.push_back(std::make_unique<test::WsClient>(app_->port(), label, app_->secret()));
  }
  std::this_thread::sleep_for(100ms);
  for (auto& window : windows) {
    auto started = std::chrono::steady_clock::now();
    json answer = window->call("no_such_command");
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(answer["ok"], false);
    EXPECT_LT(waited, 1s) << "a command waited behind the downloads";
  }
}

TEST(AssetRanges, ParseTable) {
  struct Case {
    const char* header;
    std::uint64_t size;
    bool satisfiable;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> range;
  };
  const Case cases[] = {
      {"bytes=0-0", 10, true, {{0, 0}}},         {"bytes=0-", 10, true, {{0, 9}}},
      {"bytes=-20", 10, true, {{0, 9}}},         {"bytes=9-2", 10, false, std::nullopt},
      {"bytes=-0", 10, false, std::nullopt},     {"items=0-1", 10, true, std::nullopt},
      {"bytes=0-1,4-5", 10, true, std::nullopt}, {"bytes=x-1", 10, true, std::nullopt},
      {"bytes=0-", 0, false, std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = parse_range(c.header, c.size);
    EXPECT_EQ(parsed.satisfiable, c.satisfiable) << c.header;
    ASSERT_EQ(parsed.range.has_value(), c.range.has_value()) << c.header;
    if (c.range) {
      EXPECT_EQ(parsed.range->first, c.range->first) << c.header;
      EXPECT_EQ(parsed.range->last, c.range->second) << c.header;
    }
  }
}

}  // namespace
}  // namespace pelko

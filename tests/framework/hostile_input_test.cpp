// `pelko --headless` against input no page sends: JSON nested 100,000 deep, oversized metadata,
// frames of 60 MB, and more idle connections than it has descriptors. It must stay up and keep
// answering.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_program.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDeep = 100'000;

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The program is still up and a new page's command answers.
void expect_serving(test::HeadlessProgram& program) {
  ASSERT_TRUE(program.running()) << "pelko ended: " << program.ending();
  test::WsClient page(program.port(), "main", program.secret());
  EXPECT_EQ(page.call("is_recording")["value"], false);
}

enum class Expect { Closed, Refused, Listed };

struct DeepCase {
  const char* name;
  std::string frame;
  Expect expect;
  std::string mention = "";              // in the refusal
  std::vector<std::string> listed = {};  // the listing's video files
  bool listener = false;                 // a second page listens for "pelko://probe"
};

TEST(HostileInput, DeepOrHugeJsonNeverTakesTheProgramDown) {
  // Besides a sound recording, one metadata file nested 100,000 deep and one of more than 1 MB.
  const std::string deep_meta = R"({"videoFile":"rec-2.mp4","startedAtMs":2,"x":)" + nested(kDeep) + "}";
  const std::string huge_meta =
      R"({"videoFile":"rec-3.mp4","startedAtMs":3,"pad":")" + std::string(1 << 20, 'a') + "\"}";
  auto rename = [](const char* id) {
    return R"({"id":1,"cmd":"rename_recording","args":{"id":")" + std::string(id) + R"(","name":"n"}})";
  };
  const std::vector<DeepCase> cases = {
      {"an echoed id", R"({"id":)" + nested(kDeep) + R"(,"cmd":"is_recording"})", Expect::Closed},
      {"an emitted payload with a listener",
       R"({"id":1,"cmd":"event:emit","args":{"event":"pelko://probe","payload":)" + nested(kDeep) + "}}",
       Expect::Refused,
       "nested deeper than 512 levels",
       {},
       true},
      {"a listing over a deep and a huge metadata file",
       R"({"id":1,"cmd":"list_recordings"})",
       Expect::Listed,
       "",
       {"rec-1.mp4"}},
      {"a rename of the deep one", rename("rec-2"), Expect::Refused, "nested deeper than 512 levels"},
      {"a rename of the huge one", rename("rec-3"), Expect::Refused, "larger than 1 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::HeadlessProgram program;
    fs::path folder = program.recordings();
    write_text(folder / "rec-1.meta.json", R"({"videoFile":"rec-1.mp4","startedAtMs":1})");
    write_text(folder / "rec-2.meta.json", deep_meta);
    write_text(folder / "rec-3.meta.json", huge_meta);
    for (const char* video : {"rec-1.mp4", "rec-2.mp4", "rec-3.mp4"}) write_text(folder / video, "mp4");

    std::optional<test::WsClient> listener;
    if (c.listener) {
      listener.emplace(program.port(), "launcher", program.secret());
      ASSERT_EQ(listener->call("event:listen", {{"event", "pelko://probe"}})["ok"], true);
    }
    test::WsClient page(program.port(), "main", program.secret());
    page.send_text(c.frame);
    auto received = page.receive_within(10s);
    ASSERT_TRUE(program.running()) << "pelko ended: " << program.ending();
    switch (c.expect) {
      case Expect::Closed:
        ASSERT_TRUE(received.close_code) << "not closed";
        EXPECT_EQ(*received.close_code, 1007);
        break;
      case Expect::Refused: {
        ASSERT_TRUE(received.message) << "no answer";
        EXPECT_EQ((*received.message)["ok"], false);
        std::string error = (*received.message).value("error", "");
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
        break;
      }
      case Expect::Listed: {
        ASSERT_TRUE(received.message) << "no answer";
        ASSERT_EQ((*received.message)["ok"], true);
        std::vector<std::string> videos;
        for (const auto& entry : (*received.message)["value"]) videos.push_back(entry["videoFile"]);
        EXPECT_EQ(videos, c.listed);
        break;
      }
    }
    // Refused files stay as they were.
    EXPECT_EQ(read_text(folder / "rec-2.meta.json"), deep_meta);
    EXPECT_EQ(read_text(folder / "rec-3.meta.json"), huge_meta);
    if (listener) {
      // The refused event never reached the listener: the next one is the first it sees.
      ASSERT_EQ(page.call("event:emit", {{"event", "pelko://probe"}, {"payload", 1}})["ok"], true);
      EXPECT_EQ(listener->receive(), json({{"event", "pelko://probe"}, {"payload", 1}}));
    }
    expect_serving(program);
  }
}

TEST(HostileInput, LargeFramesDoNotLeaveTheirBuffersBehind) {
  test::HeadlessProgram program;
  std::vector<std::unique_ptr<test::WsClient>> pages;
  for (int i = 0; i < 6; ++i) {
    pages.push_back(std::make_unique<test::WsClient>(program.port(), "main", program.secret()));
    ASSERT_EQ(pages.back()->call("is_recording")["ok"], true);
  }
  constexpr long kFrameBytes = 60 << 20;
  std::string frame = R"({"id":1,"cmd":"no_such_command","args":{"pad":")" + std::string(kFrameBytes, 'a') + "\"}}";
  auto send = [&](test::WsClient& page) {
    page.send_text(frame);
    EXPECT_EQ(page.receive()["ok"], false);
  };
  // The first two frames raise the allocator's own thresholds, after which its heap keeps up to
  // about a frame of free space for itself (more under load); that is measured from here.
  send(*pages[0]);
  send(*pages[1]);
  long before_kb = program.status_field("RssAnon");
  for (std::size_t i = 2; i < pages.size(); ++i) send(*pages[i]);
  // Kept buffers would hold one more frame for each socket, 240 MB more, for as long as their
  // sockets stay open.
  auto grown_kb = [&] { return program.status_field("RssAnon") - before_kb; };
  auto deadline = Clock::now() + 5s;
  while (grown_kb() >= kFrameBytes / 1024 && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
  EXPECT_LT(grown_kb(), kFrameBytes / 1024) << "kB grown after four more frames of 60 MB";
  for (auto& page : pages) EXPECT_EQ(page->call("is_recording")["ok"], true);
}

// A TCP connection to the program that sends nothing.
int idle_connection(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ADD_FAILURE() << "connect: " << std::strerror(errno);
  }
  return fd;
}

// How many of the connections the program has closed (end of stream), waiting until `wanted`
// have been or `deadline` has passed.
int closed_by_peer(const std::vector<int>& fds, int wanted, Clock::time_point deadline) {
  int closed = 0;
  do {
    std::vector<pollfd> polls;
    for (int fd : fds) polls.push_back({fd, POLLRDHUP, 0});
    ::poll(polls.data(), polls.size(), 100);
    closed = 0;
    for (const auto& p : polls) closed += (p.revents & (POLLRDHUP | POLLHUP)) != 0;
  } while (closed < wanted && Clock::now() < deadline);
  return closed;
}

TEST(HostileInput, TheDescriptorLimitIsRaisedToTheHardOne) {
  test::HeadlessProgram program("256:4096");
  std::ifstream limits("/proc/" + std::to_string(program.pid()) + "/limits");
  std::string line;
  while (std::getline(limits, line)) {
    if (!line.starts_with("Max open files")) continue;
    std::istringstream fields(line.substr(std::string("Max open files").size()));
    std::string soft, hard;
    fields >> soft >> hard;
    EXPECT_EQ(soft, "4096");
    EXPECT_EQ(hard, "4096");
    return;
  }
  ADD_FAILURE() << "no descriptor limit";
}

TEST(HostileInput, AFloodOfIdleConnectionsNeitherSpinsNorShutsPagesOut) {
  test::HeadlessProgram program("256:256");
  test::WsClient page(program.port(), "main", program.secret());
  ASSERT_EQ(page.call("is_recording")["ok"], true);

  // More connections than the program has descriptors, none of which sends its request.
  std::vector<int> flood;
  for (int i = 0; i < 400; ++i) flood.push_back(idle_connection(program.port()));
  auto flood_start = Clock::now();
  auto cpu_before = program.cpu_time();
  std::this_thread::sleep_for(2s);  // a span to measure the accept loop's CPU over
  auto cpu_used = program.cpu_time() - cpu_before;
  EXPECT_LT(cpu_used, 300ms) << "the accept loop spins while it has no descriptor left";
  EXPECT_EQ(page.call("is_recording")["ok"], true) << "an open page is served meanwhile";

  // The accepted ones are dropped a few seconds after they came.
  int dropped = closed_by_peer(flood, 100, flood_start + 10s);
  EXPECT_GE(dropped, 100) << "idle connections were held";

  for (int fd : flood) ::close(fd);
  auto flood_end = Clock::now();
  test::WsClient fresh(program.port(), "main", program.secret());
  EXPECT_EQ(fresh.call("is_recording")["ok"], true);
  EXPECT_LT(Clock::now() - flood_end, 1s) << "a new page waited after the flood";
  EXPECT_TRUE(program.running()) << program.ending();
}

}  // namespace
}  // namespace pelko

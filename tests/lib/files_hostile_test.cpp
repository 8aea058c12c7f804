// Files planted to mislead the file commands: links out of the recordings folder, devices and
// FIFOs in place of files.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <map>

#include "audio/wav_writer.h"
#include "lib/files_fixture.h"
#include "recorder/recording_files.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::FilesTest;

std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

class HostileFiles : public FilesTest {
 protected:
  // A file of the user's that no command of the recordings folder may reach.
  fs::path private_file(const std::string& content) {
    fs::path file = scratch("private.key");
    write(file, content);
    return file;
  }

  void link(const fs::path& target, const std::string& name) {
    fs::create_directories(folder());
    fs::create_symlink(target, folder() / name);
  }

  fs::path fifo(const fs::path& path) {
    fs::create_directories(path.parent_path());
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  // The command's answer (or what it threw), or "hung" when it waited on `fifo` for seconds; the FIFO is then given
  // a writer that goes at once, so the command ends and the test fails instead of hanging.
  std::string answer_within(const std::string& command, const json& args, const fs::path& fifo = {}) {
    auto answer = std::async(std::launch::async, [&]() -> std::string {
      try {
        return shown(call(command, args));
      } catch (const std::exception& error) {
        return std::string("threw ") + error.what();
      }
    });
    if (answer.wait_for(5s) == std::future_status::ready) return answer.get();
    if (!fifo.empty()) {
      int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    if (answer.wait_for(5s) == std::future_status::ready) answer.get();
    return "hung";
  }
};

TEST_F(HostileFiles, LinksOutOfTheFolderAreNotFollowed) {
  const std::string key = "-----PRIVATE KEY-----";
  fs::path secret = private_file(key);
  write(scratch("outside.meta.json"), R"({"videoFile": "rec-k.mp4"})");
  link(secret, "rec-k.project.json");
  link(secret, "rec-k.mouse.json");
  link(scratch("outside.meta.json"), "rec-k.meta.json");
  const std::string refused = "error: the file is a symbolic link";
  const std::tuple<const char*, json> cases[] = {
      {"read_recording_text", {{"name", "rec-k.project.json"}}},
      {"read_mouse_data", {{"id", "rec-k"}}},
      {"rename_recording", {{"id", "rec-k"}, {"name", "Stolen"}}},
      {"write_recording_text", {{"name", "rec-k.project.json"}, {"content", "{}"}}},
  };
  for (const auto& [command, args] : cases) EXPECT_EQ(shown(call(command, args)), refused) << command;
  EXPECT_EQ(read(secret), key);
  EXPECT_EQ(read(scratch("outside.meta.json")), R"({"videoFile": "rec-k.mp4"})");
  EXPECT_TRUE(fs::is_symlink(folder() / "rec-k.project.json")) << "the write replaced the link";
}

// A recording's names are predictable too: what the recorder writes goes through no link, and
// no FIFO, not even one with a reader waiting at it.
TEST_F(HostileFiles, RecordersFilesGoThroughNoLinkOrFifo) {
  fs::path secret = private_file("keep me");
  link(secret, "rec-9.meta.json");
  link(secret, "rec-9.mic.wav");
  fifo(folder() / "rec-9.mouse.json");
  fifo(folder() / "rec-9.sys.wav");
  auto text = [&](const char* name) {
    auto written = write_text_file(folder() / name, "{}");
    return written ? std::string("written") : written.error();
  };
  auto sound = [&](const char* name) {
    auto writer = WavWriter::create(folder() / name, 2, 48000);
    return writer ? std::string("written") : writer.error();
  };
  auto with_reader = [&](const char* name, auto write) {
    int reader = ::open((folder() / name).c_str(), O_RDONLY | O_NONBLOCK);
    std::string answer = write(name);
    ::close(reader);
    return answer;
  };
  const std::pair<std::string, std::string> cases[] = {
      {text("rec-9.meta.json"), "the file is a symbolic link"},
      {sound("rec-9.mic.wav"), "the file is a symbolic link"},
      {with_reader("rec-9.mouse.json", text), "not a regular file"},
      {with_reader("rec-9.sys.wav", sound), "not a regular file"},
  };
  for (const auto& [answer, expected] : cases) EXPECT_EQ(answer, expected);
  EXPECT_EQ(read(secret), "keep me");
}

// The import's name is predictable: links planted on the next few hundred milliseconds' names.
TEST_F(HostileFiles, ImportWritesNoPlantedLinkAndPicksAnotherName) {
  fs::path secret = private_file("keep me");
  write(picked("clip.png"), "picture bytes");
  std::uint64_t from = now_ms();
  for (std::uint64_t ms = from; ms < from + 300; ++ms) link(secret, "rec-1.media-" + std::to_string(ms) + ".png");

  auto answer = call("import_media", {{"id", "rec-1"}, {"path", picked("clip.png").string()}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(read(secret), "keep me");
  fs::path copy = folder() / answer->get<std::string>();
  EXPECT_FALSE(fs::is_symlink(copy)) << *answer;
  EXPECT_EQ(read(copy), "picture bytes");
  EXPECT_TRUE(answer->get<std::string>().starts_with("rec-1.media-")) << *answer;
}

TEST_F(HostileFiles, ListingSizesOnlyBareNamesInTheFolder) {
  write(scratch("outside.bin"), std::string(12345, 'x'));
  write(folder() / "rec-ok.mp4", std::string(64, 'v'));
  link(scratch("outside.bin"), "rec-link.mp4");
  const std::pair<const char*, std::string> videos[] = {
      {"rec-ok", "rec-ok.mp4"},           {"rec-absolute", scratch("outside.bin").string()},
      {"rec-up", "../../../outside.bin"}, {"rec-down", "sub/../../../../outside.bin"},
      {"rec-link", "rec-link.mp4"},
  };
  for (const auto& [id, video] : videos) {
    write(folder() / (std::string(id) + ".meta.json"), json({{"id", id}, {"videoFile", video}}).dump());
  }
  // A metadata file that is a link is not read at all.
  write(scratch("outside.meta.json"), R"({"id": "rec-outside", "videoFile": "rec-ok.mp4"})");
  link(scratch("outside.meta.json"), "rec-outside.meta.json");
  auto entries = call("list_recordings", json::object());
  ASSERT_TRUE(entries) << entries.error();
  std::map<std::string, json> sizes;
  for (const auto& entry : *entries) sizes[entry["id"]] = entry["sizeBytes"];
  EXPECT_EQ(sizes, (std::map<std::string, json>{
                       {"rec-ok", 64}, {"rec-absolute", 0}, {"rec-up", 0}, {"rec-down", 0}, {"rec-link", 0}}));
}

// Each row would read without end, write without end, or wait for a writer that never comes.
TEST_F(HostileFiles, DevicesAndFifosAreRefusedAtOnce) {
  // A regression writes into a file that cannot grow past a few megabytes, and reads into a
  // memory that cannot grow past a few gigabytes.
  rlimit saved_size{}, saved_memory{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_size), 0);
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved_memory), 0);
  auto saved_signal = signal(SIGXFSZ, SIG_IGN);
  rlimit size = saved_size, memory = saved_memory;
  size.rlim_cur = 8 << 20;
  memory.rlim_cur = std::min<rlim_t>(memory.rlim_max, rlim_t{2} << 30);
  setrlimit(RLIMIT_FSIZE, &size);
  setrlimit(RLIMIT_AS, &memory);

  fs::path picked_fifo = fifo(picked("pipe.png"));
  fifo(folder() / "rec-f.project.json");
  fifo(folder() / "rec-f.mouse.json");
  fifo(folder() / "rec-f.meta.json");
  const std::string refused = "error: not a regular file";
  const std::tuple<const char*, json, fs::path> cases[] = {
      {"read_text_abs", {{"path", "/dev/zero"}}, {}},
      {"read_image_data_url", {{"path", "/dev/zero"}}, {}},
      {"import_media", {{"id", "rec-1"}, {"path", "/dev/zero"}}, {}},
      {"read_text_abs", {{"path", picked_fifo.string()}}, picked_fifo},
      {"read_image_data_url", {{"path", picked_fifo.string()}}, picked_fifo},
      {"import_media", {{"id", "rec-1"}, {"path", picked_fifo.string()}}, picked_fifo},
      {"read_recording_text", {{"name", "rec-f.project.json"}}, folder() / "rec-f.project.json"},
      {"read_mouse_data", {{"id", "rec-f"}}, folder() / "rec-f.mouse.json"},
      {"rename_recording", {{"id", "rec-f"}, {"name", "x"}}, folder() / "rec-f.meta.json"},
  };
  std::vector<std::string> answers;
  for (const auto& [command, args, fifo] : cases) answers.push_back(answer_within(command, args, fifo));
  // The listing leaves the FIFO out and lists the rest.
  write(folder() / "rec-2.meta.json", R"({"id": "rec-2", "videoFile": "rec-2.mp4"})");
  write(folder() / "rec-2.mp4", "v");
  std::string listing = answer_within("list_recordings", json::object(), folder() / "rec-f.meta.json");

  setrlimit(RLIMIT_FSIZE, &saved_size);
  setrlimit(RLIMIT_AS, &saved_memory);
  signal(SIGXFSZ, saved_signal);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(answers[i], refused) << std::get<0>(cases[i]) << " " << std::get<1>(cases[i]);
  }
  EXPECT_EQ(listing, R"([{"id":"rec-2","sizeBytes":1,"videoFile":"rec-2.mp4"}])");
  // Nothing half-copied is left of the imports.
  EXPECT_EQ(names_in(folder()), (std::set<std::string>{"rec-f.project.json", "rec-f.mouse.json", "rec-f.meta.json",
                                                       "rec-2.meta.json", "rec-2.mp4"}));
}

}  // namespace
}  // namespace pelko

// The export sink: a file the page streams into, begun, fed in raw chunks and ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "lib/export_sink.h"
#include "lib/export_state.h"
#include "support/commands.h"
#include "support/headless_program.h"
#include "support/running_app.h"
#include "support/scratch.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunkBytes = 4u << 20;

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The hidden parts beside `path` that its export writes into until it ends.
std::vector<fs::path> parts_of(const fs::path& path) {
  std::vector<fs::path> parts;
  std::string prefix = "." + path.filename().string() + ".pelko-part-";
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    if (entry.path().filename().string().starts_with(prefix)) parts.push_back(entry.path());
  }
  return parts;
}

// Whether this process holds the file open: an export's part, or the file itself.
bool held_open(const fs::path& path) {
  std::vector<fs::path> names = parts_of(path);
  names.push_back(path);
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    fs::path target = fs::read_symlink(fd.path(), error);
    for (const auto& name : names) {
      if (target == name) return true;
    }
  }
  return false;
}

// Nothing at the path, and no part of it beside it either.
void expect_no_trace(const fs::path& path) {
  EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(parts_of(path).empty()) << "a part of " << path << " stays";
}

class ExportSink : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("pelko-export");
    dir_ = scratch_->path();
  }
  void TearDown() override { scratch_.reset(); }

  // As the window `label` calls them.
  Result<json> begin(const fs::path& path, const std::string& label = "main") {
    return test::call(*app_, "export_begin", {{"path", path.string()}}, label);
  }
  Result<json> chunk(std::string bytes, const std::string& label = "main") {
    return test::call_raw(*app_, "export_chunk", std::move(bytes), label);
  }
  Result<json> end(const std::string& label = "main") { return test::call(*app_, "export_end", json::object(), label); }

  static void expect_null(const Result<json>& answer) {
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(answer->is_null()) << answer->dump();
  }

  std::unique_ptr<App> app_ = test::make_app();
  std::optional<test::ScratchFolder> scratch_;
  fs::path dir_;
};

TEST_F(ExportSink, WritesTheChunksInOrderAndClosesAtTheEnd) {
  fs::path file = dir_ / "take.mp4";
  std::string whole;
  expect_null(begin(file));
  for (unsigned i = 0; i < 3; ++i) {
    std::string bytes = random_bytes(kChunkBytes, i);
    whole += bytes;
    expect_null(chunk(std::move(bytes)));
  }
  EXPECT_TRUE(held_open(file));
  EXPECT_FALSE(fs::exists(file)) << "the file is there before its end";
  ASSERT_EQ(parts_of(file).size(), 1u);
  EXPECT_EQ(fs::file_size(parts_of(file)[0]), 3 * kChunkBytes);
  expect_null(end());
  EXPECT_FALSE(held_open(file));
  EXPECT_TRUE(parts_of(file).empty()) << "the part is not renamed away";
  EXPECT_EQ(fs::file_size(file), 3 * kChunkBytes);
  EXPECT_TRUE(contents(file) == whole) << "the file's bytes differ from the chunks";
}

TEST_F(ExportSink, AnOlderFileStaysWholeUntilTheEndReplacesItAndAnEmptyChunkAddsNothing) {
  fs::path file = dir_ / "preset.json";
  std::ofstream(file) << "an older and much longer content";
  expect_null(begin(file));
  expect_null(chunk("{"));
  EXPECT_EQ(contents(file), "an older and much longer content");
  expect_null(chunk(""));
  expect_null(chunk("}"));
  EXPECT_EQ(contents(file), "an older and much longer content");
  expect_null(end());
  EXPECT_EQ(contents(file), "{}");
  expect_null(begin(file));
  expect_null(chunk(""));
  expect_null(chunk("{}"));
  expect_null(chunk(""));
  expect_null(end());
  EXPECT_EQ(contents(file), "{}");
}

// The end replaces the file as an overwrite would keep it: with its mode. A new file gets the
// usual mode for new files.
TEST_F(ExportSink, TheEndKeepsTheModeOfTheFileItReplaces) {
  for (unsigned mode : {0640u, 0600u, 0444u, 0755u}) {
    SCOPED_TRACE(mode);
    fs::path file = dir_ / ("kept-" + std::to_string(mode) + ".mp4");
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    expect_null(begin(file));
    expect_null(chunk("new"));
    expect_null(end());
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_EQ(contents(file), "new");
  }
  mode_t mask = ::umask(022);
  ::umask(mask);
  fs::path fresh = dir_ / "fresh.mp4";
  expect_null(begin(fresh));
  expect_null(end());
  struct stat info;
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

// Whether a part's writer lives is told by the lock it holds, not by the process id in its name:
// that id may be another PID namespace's or another host's, or reused by an unrelated process.
TEST_F(ExportSink, ALeftoverPartGoesOnlyWhenNoWriterHoldsIt) {
  fs::path list = dir_ / "export-parts";
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const fs::path held = dir_ / (".far.mp4.pelko-part-" + std::to_string(gone) + "-0");
  const fs::path reused = dir_ / (".reused.mp4.pelko-part-" + std::to_string(getppid()) + "-0");
  for (const auto& path : {held, reused}) std::ofstream(path) << "half a file";
  std::ofstream(list) << held.string() << "\n" << reused.string() << "\n";

  // A writer elsewhere: it holds the part's lock until it is killed.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t writer = fork();
  if (writer == 0) {
    int fd = ::open(held.c_str(), O_WRONLY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) _exit(1);
    (void)!::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  remove_abandoned_export_parts(list);
  EXPECT_TRUE(fs::exists(held)) << "a part its writer holds was removed";
  EXPECT_FALSE(fs::exists(reused)) << "a dead part is kept for a process id that runs";
  EXPECT_EQ(contents(list), held.string() + "\n");

  ::kill(writer, SIGKILL);
  ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
  remove_abandoned_export_parts(list);
  EXPECT_FALSE(fs::exists(held));
  EXPECT_EQ(contents(list), "");
  ::close(ready[0]);
  ::close(ready[1]);
}

// A writer killed at any moment of its begin leaves no part that the list does not name, so the
// next start finds every one: the part is listed before it is created.
TEST_F(ExportSink, AKillDuringABeginLeavesNoUnlistedPart) {
  fs::path list = dir_ / "export-parts";
  fs::path file = dir_ / "take.webm";
  std::mt19937 random(7);
  int landed = 0;
  int running[2];
  ASSERT_EQ(pipe(running), 0);
  for (int attempt = 0; attempt < 40; ++attempt) {
    pid_t writer = fork();
    if (writer == 0) {
      ExportState state;
      state.parts_list = list;
      for (bool first = true;; first = false) {
        (void)export_begin(state, 1, file.string());
        (void)export_abort(state, 1);
        if (first) (void)!::write(running[1], "x", 1);
      }
    }
    char byte;
    ASSERT_EQ(::read(running[0], &byte, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(writer, SIGKILL);
    ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
    std::string listed = contents(list);
    for (const auto& part : parts_of(file)) {
      ++landed;
      EXPECT_NE(listed.find(part.string() + "\n"), std::string::npos) << part << " is not listed";
    }
    remove_abandoned_export_parts(list);
    EXPECT_TRUE(parts_of(file).empty()) << "the next start left a part";
  }
  EXPECT_GT(landed, 0) << "no kill landed while a part was there";
  ::close(running[0]);
  ::close(running[1]);
}

TEST_F(ExportSink, AnswersWhatIsOutOfOrder) {
  EXPECT_EQ(chunk("abc").error(), "export not started");
  expect_null(end());
  // JSON where bytes belong is refused before the state is looked at, open file or not.
  EXPECT_EQ(test::call(*app_, "export_chunk", {{"bytes", "abc"}}).error(), "expected raw body");
  fs::path file = dir_ / "a.bin";
  expect_null(begin(file));
  EXPECT_EQ(test::call(*app_, "export_chunk", json::object()).error(), "expected raw body");
  expect_null(end());
  expect_null(end());
  EXPECT_EQ(chunk("abc").error(), "export not started");
  EXPECT_EQ(fs::file_size(file), 0u);
  auto no_path = test::call(*app_, "export_begin", json::object());
  ASSERT_FALSE(no_path);
  EXPECT_NE(no_path.error().find("path"), std::string::npos) << no_path.error();
}

// A begin without an end is a file given up: its part goes.
TEST_F(ExportSink, ANewBeginAbandonsTheFileBefore) {
  fs::path a = dir_ / "a.bin";
  fs::path b = dir_ / "b.bin";
  expect_null(begin(a));
  expect_null(chunk("first"));
  expect_null(begin(b));
  EXPECT_FALSE(held_open(a));
  expect_null(chunk("second"));
  expect_null(end());
  expect_no_trace(a);
  EXPECT_EQ(contents(b), "second");
}

// Cancel and failure: whatever was written goes, and a file that was at the path stays as it was.
TEST_F(ExportSink, AbortRemovesThePartAndLeavesThePathAsItWas) {
  fs::path fresh = dir_ / "cancelled.mp4";
  fs::path older = dir_ / "older.mp4";
  std::ofstream(older) << "an earlier export";
  for (const auto& path : {fresh, older}) {
    expect_null(begin(path));
    expect_null(chunk(random_bytes(kChunkBytes, 3)));
    expect_null(test::call(*app_, "export_abort", json::object()));
    EXPECT_FALSE(held_open(path));
    EXPECT_TRUE(parts_of(path).empty()) << "the part of " << path << " stays";
    EXPECT_EQ(chunk("x").error(), "export not started");
  }
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(contents(older), "an earlier export");
  // Nothing open: nothing to do.
  expect_null(test::call(*app_, "export_abort", json::object()));
  expect_null(test::call(*app_, "export_abort", json::object(), "launcher"));
}

// The paths of open parts are listed for the next start; a run killed midway leaves its parts
// there, and the start after it removes those whose writer is gone, and nothing else.
TEST_F(ExportSink, TheNextStartRemovesThePartsOfAKilledRun) {
  ExportState* state = app_->states().try_get<ExportState>();
  ASSERT_NE(state, nullptr);
  fs::path list = dir_ / "export-parts";
  state->parts_list = list;
  fs::path file = dir_ / "open.mp4";
  expect_null(begin(file));
  ASSERT_EQ(parts_of(file).size(), 1u);
  fs::path ours = parts_of(file)[0];
  EXPECT_EQ(contents(list), ours.string() + "\n");

  // A process that has ended, and the parts it left beside two chosen paths.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const fs::path left[] = {dir_ / (".take.mp4.pelko-part-" + std::to_string(gone) + "-0"),
                           dir_ / (".a.b.mp4.pelko-part-" + std::to_string(gone) + "-12")};
  for (const auto& path : left) std::ofstream(path) << "half a file";
  // A listed file that is not a part is never touched, nor a part whose writer still runs.
  fs::path users = dir_ / "notes.txt";
  std::ofstream(users) << "mine";
  std::ofstream(list, std::ios::app) << left[0].string() << "\n" << users.string() << "\n" << left[1].string() << "\n";

  remove_abandoned_export_parts(list);
  for (const auto& path : left) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(users));
  EXPECT_TRUE(fs::exists(ours));
  EXPECT_EQ(contents(list), ours.string() + "\n");

  expect_null(chunk("whole"));
  expect_null(end());
  EXPECT_EQ(contents(file), "whole");
  EXPECT_EQ(contents(list), "");
}

// A webcam upload from the launcher while the studio exports: each window writes its own file.
TEST_F(ExportSink, EachWindowWritesItsOwnFile) {
  fs::path studio = dir_ / "export.mp4";
  fs::path webcam = dir_ / "webcam.webm";
  expect_null(begin(studio, "main"));
  expect_null(chunk("s1 ", "main"));
  expect_null(begin(webcam, "launcher"));
  EXPECT_TRUE(held_open(studio)) << "another window's begin closed the studio's file";
  EXPECT_FALSE(fs::exists(studio));
  expect_null(chunk("w1 ", "launcher"));
  expect_null(chunk("s2 ", "main"));
  EXPECT_EQ(chunk("x", "overlay-1").error(), "export not started") << "a window without a file of its own";
  expect_null(end("overlay-1"));
  expect_null(chunk("w2", "launcher"));
  expect_null(end("launcher"));
  EXPECT_FALSE(held_open(webcam));
  EXPECT_TRUE(held_open(studio)) << "another window's end closed the studio's file";
  expect_null(chunk("s3", "main"));
  EXPECT_EQ(chunk("x", "launcher").error(), "export not started");
  expect_null(end("main"));
  EXPECT_FALSE(held_open(studio));
  EXPECT_EQ(contents(studio), "s1 s2 s3");
  EXPECT_EQ(contents(webcam), "w1 w2");
}

// A window's failed begin leaves its own file current and every other window's alone.
TEST_F(ExportSink, ABeginThatCannotCreateLeavesTheOpenFileCurrent) {
  fs::path file = dir_ / "kept.bin";
  fs::path other = dir_ / "other.bin";
  expect_null(begin(file));
  expect_null(chunk("one "));
  expect_null(begin(other, "launcher"));
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {(dir_ / "missing" / "x.mp4").string(), "No such file or directory (os error 2)"},
      {dir_.string(), "Is a directory (os error 21)"},
      {"", "No such file or directory (os error 2)"},
      {(dir_ / "kept.bin").string() + std::string(1, '\0') + "x", "path contains a NUL character"},
  };
  for (const auto& c : cases) {
    auto answer = test::call(*app_, "export_begin", {{"path", c.path}});
    ASSERT_FALSE(answer) << c.path;
    EXPECT_EQ(answer.error(), c.error);
  }
  expect_null(chunk("two"));
  expect_null(chunk("three", "launcher"));
  expect_null(end());
  expect_null(end("launcher"));
  EXPECT_EQ(contents(file), "one two");
  EXPECT_EQ(contents(other), "three");
}

TEST_F(ExportSink, AFailedWriteKeepsWhatWasWrittenAndTheFileOpen) {
  fs::path file = dir_ / "limited.bin";
  expect_null(begin(file));
  expect_null(chunk("12345"));
  // A file-size limit makes the system take part of a chunk, then refuse the rest.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string bytes = random_bytes(10000, 7);
  auto answer = chunk(bytes);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "File too large (os error 27)");
  EXPECT_TRUE(held_open(file));
  expect_null(chunk("tail"));
  expect_null(end());
  EXPECT_EQ(contents(file), "12345" + bytes.substr(0, 4096 - 5) + "tail");

  expect_null(begin("/dev/full"));
  EXPECT_EQ(chunk("x").error(), "No space left on device (os error 28)");
  expect_null(end());
}

TEST_F(ExportSink, APoisonedStateIsReportedByEveryCommand) {
  fs::path before = dir_ / "before.bin";
  expect_null(begin(before));
  ExportState* state = app_->states().try_get<ExportState>();
  ASSERT_NE(state, nullptr);
  try {
    auto guard = state->files.lock();
    throw std::runtime_error("a holder fails");
  } catch (const std::runtime_error&) {
  }
  fs::path file = dir_ / "new.bin";
  EXPECT_EQ(begin(file).error(), "state poisoned");
  EXPECT_FALSE(held_open(file)) << "the part just created is closed again";
  expect_no_trace(file);
  EXPECT_EQ(chunk("abc").error(), "state poisoned");
  EXPECT_EQ(test::call(*app_, "export_chunk", json::object()).error(), "expected raw body");
  EXPECT_EQ(end().error(), "state poisoned");
}

// The page's route: 4 MiB binary frames over its socket, on the program's loop.
TEST(ExportSinkOverTheSocket, BytesArriveExactly) {
  test::ScratchFolder folder("pelko-export");
  fs::path file = folder / "export.mp4";
  std::string whole;
  {
    auto app = test::RunningApp::program();
    test::WsClient page(app->port(), "main", app->secret());
    json answer = page.call("export_begin", {{"path", file.string()}});
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    int id = 100;
    for (std::size_t size : {kChunkBytes, kChunkBytes, kChunkBytes, std::size_t{12345}}) {
      std::string bytes = random_bytes(size, static_cast<unsigned>(id));
      whole += bytes;
      page.send_raw({{"id", id}, {"cmd", "export_chunk"}}, bytes);
      answer = page.receive();
      ASSERT_EQ(answer["id"], id);
      ASSERT_EQ(answer["ok"], true) << answer.dump();
      ++id;
    }
    answer = page.call("export_end");
    ASSERT_EQ(answer["ok"], true) << answer.dump();
  }
  EXPECT_EQ(fs::file_size(file), whole.size());
  EXPECT_TRUE(contents(file) == whole) << "the file's bytes differ from the chunks";
}

// A page whose socket drops before its end (a window gone, a page reloaded) leaves nothing:
// neither the file nor its part; another socket's file is not touched, even under the same label.
TEST(ExportSinkOverTheSocket, ADroppedSocketRemovesItsPart) {
  test::ScratchFolder folder("pelko-export");
  fs::path dropped = folder / "dropped.mp4";
  fs::path kept = folder / "kept.mp4";
  auto app = test::RunningApp::program();
  test::WsClient studio(app->port(), "main", app->secret());
  ASSERT_EQ(studio.call("export_begin", {{"path", kept.string()}})["ok"], true);
  {
    test::WsClient engine(app->port(), "main", app->secret());
    json answer = engine.call("export_begin", {{"path", dropped.string()}});
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    engine.send_raw({{"id", 7}, {"cmd", "export_chunk"}}, random_bytes(kChunkBytes, 9));
    ASSERT_EQ(engine.receive()["ok"], true);
    ASSERT_EQ(parts_of(dropped).size(), 1u);
  }
  for (int i = 0; i < 400 && !parts_of(dropped).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  expect_no_trace(dropped);
  studio.send_raw({{"id", 8}, {"cmd", "export_chunk"}}, "still open");
  ASSERT_EQ(studio.receive()["ok"], true) << "the studio's file was closed with the other socket";
  ASSERT_EQ(studio.call("export_end")["ok"], true);
  EXPECT_EQ(contents(kept), "still open");
}

// Two windows' sockets, each bound to its label, streaming into their own files turn about.
TEST(ExportSinkOverTheSocket, TwoWindowsWriteAtOnce) {
  char folder[] = "/tmp/pelko-export.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const fs::path files[] = {fs::path(folder) / "studio.mp4", fs::path(folder) / "webcam.webm"};
  std::string written[2];
  {
    auto app = test::RunningApp::program();
    test::WsClient pages[] = {{app->port(), "main", app->secret()}, {app->port(), "launcher", app->secret()}};
    for (int w = 0; w < 2; ++w) {
      json answer = pages[w].call("export_begin", {{"path", files[w].string()}});
      ASSERT_EQ(answer["ok"], true) << answer.dump();
    }
    int id = 100;
    for (std::size_t size : {kChunkBytes, std::size_t{777}, kChunkBytes}) {
      for (int w = 0; w < 2; ++w) {
        std::string bytes = random_bytes(size, static_cast<unsigned>(id));
        written[w] += bytes;
        pages[w].send_raw({{"id", id}, {"cmd", "export_chunk"}}, bytes);
        json answer = pages[w].receive();
        ASSERT_EQ(answer["id"], id);
        ASSERT_EQ(answer["ok"], true) << answer.dump();
        ++id;
      }
    }
    for (auto& page : pages) {
      json answer = page.call("export_end");
      ASSERT_EQ(answer["ok"], true) << answer.dump();
    }
  }
  for (int w = 0; w < 2; ++w) {
    EXPECT_EQ(fs::file_size(files[w]), written[w].size()) << files[w];
    EXPECT_TRUE(contents(files[w]) == written[w]) << files[w] << " holds other bytes than its window sent";
  }
  fs::remove_all(folder);
}

// The program killed while a file is half written: the part stays until the next start removes it.
TEST(ExportSinkAcrossRuns, TheNextStartRemovesThePartOfARunKilledMidway) {
  auto first = std::make_unique<test::HeadlessProgram>();
  auto scratch = first->scratch();
  fs::path file = first->home() / "export.mp4";
  {
    test::WsClient page(first->port(), "main", first->secret());
    ASSERT_EQ(page.call("export_begin", {{"path", file.string()}})["ok"], true);
    page.send_raw({{"id", 5}, {"cmd", "export_chunk"}}, random_bytes(kChunkBytes, 5));
    ASSERT_EQ(page.receive()["ok"], true);
    ASSERT_EQ(parts_of(file).size(), 1u);
    ::kill(first->pid(), SIGKILL);
    while (first->running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  first.reset();
  ASSERT_EQ(parts_of(file).size(), 1u) << "a killed run cleans nothing up";
  test::HeadlessProgram second(test::ProgramStart{"", scratch});
  expect_no_trace(file);
}

}  // namespace
}  // namespace pelko

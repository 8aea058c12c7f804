// A program started with start_child_process: what it inherits of ours, and its standard error
// kept in a bounded log.
#include "platform/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scratch.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;

// What the child wrote to its end of the pipe until it closed it.
std::string everything_from(ChildProcess& child) {
  std::string out;
  for (;;) {
    auto bytes = child.receive();
    if (!bytes || bytes->empty()) return out;
    out += *bytes;
  }
}

// A descriptor we hold without close-on-exec (as a library may open one) stays ours; the child has
// its standard streams and its two pipes only.
TEST(ChildProcess, InheritsNoDescriptorButItsPipes) {
  int leaked = ::fcntl(::open("/dev/null", O_RDONLY), F_DUPFD, 40);
  ASSERT_GE(leaked, 40);
  std::string script = "for fd in 0 1 2 3 4 " + std::to_string(leaked) +
                       "; do if [ -e /proc/$$/fd/$fd ]; then echo \"$fd open\"; else echo \"$fd closed\"; fi; "
                       "done >&4";
  auto child = start_child_process({"/bin/sh", {"-c", script}});
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(everything_from(**child),
            "0 open\n1 open\n2 open\n3 open\n4 open\n" + std::to_string(leaked) + " closed\n");
  EXPECT_EQ((*child)->stop(1000), "exit code 0");
  ::close(leaked);
}

// However much it writes, the log holds only the first bytes up to its limit; the child is never
// held up by it, and its last line is kept.
TEST(ChildProcess, StandardErrorGoesToABoundedLogAndItsLastLineIsKept) {
  test::ScratchFolder folder("pelko-child");
  fs::path log = folder / "engine.log";
  std::ofstream(log) << "an earlier run's log";
  ChildSpec spec{"/bin/sh",
                 {"-c",
                  "i=0; while [ $i -lt 20000 ]; do echo \"line $i of the log\"; i=$((i+1)); done >&2; "
                  "printf 'the last word\\r\\n' >&2; echo done >&4; exit 3"}};
  spec.error_log = log;
  spec.error_log_limit_bytes = 4096;
  auto child = start_child_process(spec);
  ASSERT_TRUE(child) << child.error();
  EXPECT_EQ(everything_from(**child), "done\n");
  EXPECT_EQ((*child)->stop(1000), "exit code 3");
  EXPECT_EQ((*child)->last_error_line(), "the last word");
  std::ifstream in(log, std::ios::binary);
  std::string logged(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(logged.size(), 4096u);
  EXPECT_TRUE(logged.starts_with("line 0 of the log\nline 1 of the log\n")) << logged.substr(0, 40);
}

}  // namespace
}  // namespace pelko

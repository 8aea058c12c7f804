// The recorder's commands as the page calls them, through the program's command table.
#include <gtest/gtest.h>

#include "support/commands.h"

namespace pelko {
namespace {

TEST(RecorderCommands, AreReachableByNameWithTheirArguments) {
  auto app = test::make_app();
  EXPECT_EQ(test::call(*app, "is_recording"), Result<json>(false));
  EXPECT_EQ(test::call(*app, "is_paused"), Result<json>(false));
  EXPECT_EQ(test::call(*app, "cancel_recording"), Result<json>(nullptr));
  for (const char* command : {"stop_recording", "pause_recording", "resume_recording"}) {
    EXPECT_EQ(test::call(*app, command), Result<json>(fail("No recording in progress"))) << command;
  }
  // Arguments are read before anything else happens (the recordings folder is not touched).
  EXPECT_EQ(test::call(*app, "start_recording"), Result<json>(fail(missing_key_text("start_recording", "options"))));
  auto invalid = test::call(*app, "start_recording", {{"options", "monitor"}});
  ASSERT_FALSE(invalid);
  EXPECT_TRUE(invalid.error().starts_with(invalid_args_text("start_recording", "options", ""))) << invalid.error();
  auto raw = test::call_raw(*app, "start_recording", "bytes");
  EXPECT_EQ(raw, Result<json>(fail(raw_body_text("start_recording", "options"))));
}

}  // namespace
}  // namespace pelko

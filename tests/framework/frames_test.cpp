// Frames and numbers a page never sends: every caller gets an answer or a closed socket, and no
// number wraps on its way to a window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/running_app.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

using namespace std::chrono_literals;

// The binary framing: four bytes of header length (little endian), the header, the body.
std::string binary_frame(const std::string& header, const std::string& body) {
  std::string frame(4, '\0');
  auto size = static_cast<std::uint32_t>(header.size());
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((size >> (8 * i)) & 0xff);
  return frame + header + body;
}

struct FrameCase {
  const char* name;
  std::string frame;
  bool binary;
  json answered_id;                   // null: the socket must close with 1007 instead
  std::vector<std::string> mentions;  // in the error of the answer
};

TEST(Frames, EveryFrameIsAnsweredOrItsSocketClosed) {
  auto app = test::RunningApp::program();
  const std::vector<FrameCase> cases = {
      {"not JSON", "hello", false, nullptr, {}},
      {"JSON but not an object", "[1,2]", false, nullptr, {}},
      {"no id", R"({"cmd":"is_recording"})", false, nullptr, {}},
      {"id but no cmd", R"({"id":5})", false, 5, {"missing", "cmd"}},
      {"cmd not a string", R"({"id":"six","cmd":7})", false, "six", {"cmd", "integer", "string"}},
      {"cut short after the id", R"({"id":7,"cmd":"is_rec)", false, 7, {"parse error"}},
      {"an object id, then nonsense",
       R"({"id":{"n":[8]},"cmd":"is_recording","args":[}})",
       false,
       {{"n", {8}}},
       {"parse error"}},
      {"binary frame shorter than its length", "ab", true, nullptr, {}},
      {"binary length beyond the frame", std::string("\xff\0\0\0{}", 6), true, nullptr, {}},
      {"binary header not JSON", binary_frame("nope", "body"), true, nullptr, {}},
      {"binary header without cmd", binary_frame(R"({"id":9})", "body"), true, 9, {"cmd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WsClient page(app->port(), "main", app->secret());
    if (c.binary) page.send_binary(c.frame);
    else page.send_text(c.frame);
    auto received = page.receive_within(3s);
    if (c.answered_id.is_null()) {
      ASSERT_FALSE(received.message) << received.message->dump();
      ASSERT_TRUE(received.close_code) << "neither answered nor closed";
      EXPECT_EQ(*received.close_code, 1007);
      continue;
    }
    ASSERT_TRUE(received.message) << "no answer";
    EXPECT_EQ((*received.message)["id"], c.answered_id);
    EXPECT_EQ((*received.message)["ok"], false);
    std::string error = (*received.message)["error"];
    for (const auto& mention : c.mentions) EXPECT_NE(error.find(mention), std::string::npos) << error;
    // The socket stays usable.
    EXPECT_EQ(page.call("is_recording")["value"], false);
  }
}

struct NumberCase {
  const char* name;
  std::string command;
  std::string args;   // sent as they stand: not every number here has a JSON value to write it
  std::string key;    // as the rejection names it
  std::string shown;  // the number as the rejection shows it
};

TEST(Frames, WindowNumbersOutsideThe32BitRangeAreRefused) {
  auto app = test::RunningApp::program();
  test::WsClient page(app->port(), "main", app->secret());
  auto size_of_main = [&] { return page.call("window:size", {{"label", "main"}})["value"]; };
  json before = size_of_main();
  const std::vector<NumberCase> cases = {
      {"width as an integer", "window:set_size", R"({"label":"main","width":3000000000,"height":100})", "`width`",
       "3000000000"},
      {"width with an exponent", "window:set_size", R"({"label":"main","width":3e9,"height":100})", "`width`",
       "3000000000"},
      {"rounds up past the top", "window:set_size", R"({"label":"main","width":2147483647.5,"height":100})", "`width`",
       "2147483647.5"},
      {"negative y", "window:set_position", R"({"label":"main","x":0,"y":-3000000000})", "`y`", "-3000000000"},
      {"a new window's width", "webview:create", R"({"label":"picker","options":{"width":3e9,"height":100}})",
       "option width", "3000000000"},
      {"a new window's position", "webview:create", R"({"label":"picker","options":{"x":-2147483649,"y":0}})",
       "option x", "-2147483649"},
  };
  int id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    page.send_text(R"({"id":)" + std::to_string(++id) + R"(,"cmd":")" + c.command + R"(","args":)" + c.args + "}");
    json answer = page.receive();
    ASSERT_EQ(answer["id"], id);
    ASSERT_EQ(answer["ok"], false) << c.command << " took " << c.args;
    std::string error = answer["error"];
    EXPECT_NE(error.find(c.key), std::string::npos) << error;
    EXPECT_NE(error.find("expected i32"), std::string::npos) << error;
    EXPECT_NE(error.find(c.shown), std::string::npos) << error;
  }
  EXPECT_EQ(size_of_main(), before) << "a refused size reached the window";
  EXPECT_EQ(page.call("webview:list")["value"], json({"launcher", "main"}));

  // The range's own ends, and fractions inside it, still go through.
  EXPECT_EQ(page.call("window:set_position", {{"label", "main"}, {"x", INT32_MIN}, {"y", 100.4}})["ok"], true);
  EXPECT_EQ(page.call("window:position", {{"label", "main"}})["value"], json({{"x", INT32_MIN}, {"y", 100}}));
  EXPECT_EQ(page.call("window:set_size", {{"label", "main"}, {"width", INT32_MAX}, {"height", 2147483646.6}})["ok"],
            true);
  EXPECT_EQ(size_of_main(), json({{"width", INT32_MAX}, {"height", INT32_MAX}}));
}

}  // namespace
}  // namespace pelko

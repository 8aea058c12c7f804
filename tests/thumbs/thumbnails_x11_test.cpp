// Thumbnails of windows the test draws on the X server of scripts/desktop-session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <map>
#include <sstream>

#include "data_url.h"
#include "support/commands.h"
// Xlib's macros (Status, None) come after the program's headers.
#include "support/x11_client.h"

#include <X11/extensions/XRes.h>

namespace pelko {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb kRed = {255, 0, 0};
constexpr Rgb kGreen = {0, 255, 0};
constexpr Rgb kBlue = {0, 0, 255};
constexpr Rgb kSlate = {0x33, 0x66, 0x99};
constexpr Rgb kOlive = {0x80, 0x80, 0x00};
constexpr Rgb kCyan = {0x00, 0xFF, 0xFF};
constexpr Rgb kBlack = {0, 0, 0};

unsigned long pixel_of(Rgb rgb) { return static_cast<unsigned long>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]); }

// The colour of the quadrant (x, y) lies in, for a picture `width` × `height`.
Rgb quadrant(int x, int y, int width, int height) {
  bool right = x >= width / 2;
  bool lower = y >= height / 2;
  return lower ? (right ? kSlate : kBlue) : (right ? kGreen : kRed);
}

// Pixels of the thumbnail that differ from `expected`, with the first few described.
template <class Expected>
std::string differences(const RgbaImage& image, Expected expected) {
  std::ostringstream text;
  int count = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
      Rgb want = expected(x, y);
      if (p[0] == want[0] && p[1] == want[1] && p[2] == want[2] && p[3] == 255) continue;
      if (++count <= 5)
        text << "(" << x << ", " << y << ") is " << +p[0] << " " << +p[1] << " " << +p[2] << " " << +p[3] << "; ";
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ: " + text.str();
}

class ThumbnailsOnX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || std::getenv("PELKO_DESKTOP_SESSION") == nullptr) return;
    client_ = std::make_unique<test::X11Client>(display);
    app_ = test::make_app().release();
    // The first thumbnail opens the connection that keeps windows' content off screen.
    (void)test::call(*app_, "screen_thumbnail", {{"x", 0}, {"y", 0}, {"width", 2}, {"height", 2}, {"maxW", 32}});
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
    client_.reset();
  }

  void SetUp() override {
    if (!client_) GTEST_SKIP() << "needs the X server and window manager of scripts/desktop-session";
    ASSERT_TRUE(client_->connected()) << "cannot open display " << std::getenv("DISPLAY");
  }

  void TearDown() override {
    for (Window window : created_) client_->destroy(window);
  }

  ::Display* display() { return client_->display(); }

  // A window whose background is four coloured quadrants, which the server paints itself
  // whenever the window shows; managed by the window manager unless `override_redirect`.
  Window patterned(int x, int y, unsigned width, unsigned height, bool override_redirect) {
    Window window =
        client_->create({.x = x, .y = y, .width = width, .height = height, .title = "Pattern", .map = false});
    created_.push_back(window);
    int depth = DefaultDepth(display(), DefaultScreen(display()));
    Pixmap pixmap = XCreatePixmap(display(), window, width, height, static_cast<unsigned>(depth));
    GC gc = XCreateGC(display(), pixmap, 0, nullptr);
    for (int qy = 0; qy < 2; ++qy) {
      for (int qx = 0; qx < 2; ++qx) {
        int left = qx * static_cast<int>(width) / 2;
        int top = qy * static_cast<int>(height) / 2;
        XSetForeground(display(), gc, pixel_of(quadrant(left, top, static_cast<int>(width), static_cast<int>(height))));
        XFillRectangle(display(), pixmap, gc, left, top, width - static_cast<unsigned>(qx) * width / 2,
                       height - static_cast<unsigned>(qy) * height / 2);
      }
    }
    XFreeGC(display(), gc);
    XSetWindowBackgroundPixmap(display(), window, pixmap);
    XFreePixmap(display(), pixmap);
    show(window, override_redirect);
    return window;
  }

  // A window of one colour, kept above the managed ones.
  Window solid(int x, int y, unsigned width, unsigned height, Rgb colour) {
    Window window = client_->create({.x = x, .y = y, .width = width, .height = height, .map = false});
    created_.push_back(window);
    XSetWindowBackground(display(), window, pixel_of(colour));
    show(window, true);
    return window;
  }

  void show(Window window, bool override_redirect) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = override_redirect ? True : False;
    XChangeWindowAttributes(display(), window, CWOverrideRedirect, &attributes);
    XMapRaised(display(), window);
    XSync(display(), False);
    EXPECT_TRUE(test::wait_until([&] {
      return client_->viewable(window) && (override_redirect || client_->managed(window));
    })) << "window was not shown";
  }

  Result<json> window_thumbnail(Window window, int max_w) {
    return test::call(*app_, "window_thumbnail", {{"hwnd", window}, {"maxW", max_w}});
  }
  Result<json> screen_thumbnail(int x, int y, int width, int height, int max_w) {
    return test::call(*app_, "screen_thumbnail",
                      {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"maxW", max_w}});
  }

  static RgbaImage picture(const Result<json>& answer) {
    EXPECT_TRUE(answer) << answer.error();
    if (!answer || !answer->is_string()) return {};
    return test::decode_data_url(answer->get<std::string>());
  }

  // How many resources of each type the X server holds for this process's connections.
  std::map<std::string, long> resources_of_this_process() {
    std::map<std::string, long> counts;
    XResClientIdSpec all{0, XRES_CLIENT_ID_PID_MASK};
    long found = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(display(), 1, &all, &found, &ids) != Success) {
      ADD_FAILURE() << "the X server does not answer X-Resource queries";
      return counts;
    }
    for (long i = 0; i < found; ++i) {
      if (XResGetClientIdType(&ids[i]) != XRES_CLIENT_ID_PID || XResGetClientPid(&ids[i]) != getpid()) continue;
      int types = 0;
      XResType* list = nullptr;
      if (!XResQueryClientResources(display(), ids[i].spec.client, &types, &list)) continue;
      for (int k = 0; k < types; ++k) {
        char* name = XGetAtomName(display(), list[k].resource_type);
        counts[name != nullptr ? name : "?"] += list[k].count;
        if (name != nullptr) XFree(name);
      }
      XFree(list);
    }
    XResClientIdsDestroy(found, ids);
    return counts;
  }

  static inline App* app_ = nullptr;
  static inline std::unique_ptr<test::X11Client> client_;
  std::vector<Window> created_;
};

TEST_F(ThumbnailsOnX11, ShowAManagedWindowsOwnContentWhileItIsCovered) {
  Window window = patterned(100, 100, 400, 300, false);
  solid(50, 50, 600, 500, kOlive);

  RgbaImage image = picture(window_thumbnail(window, 200));
  ASSERT_EQ(image.width, 200);
  ASSERT_EQ(image.height, 150);
  // Each thumbnail pixel covers two by two window pixels of one quadrant.
  EXPECT_EQ(differences(image, [](int x, int y) { return quadrant(x, y, 200, 150); }), "");

  // The screen shows what covers it.
  RgbaImage screen = picture(screen_thumbnail(50, 50, 600, 500, 1024));
  ASSERT_EQ(screen.width, 600);
  EXPECT_EQ(differences(screen, [](int, int) { return kOlive; }), "");
}

TEST_F(ThumbnailsOnX11, ShowAWindowWholeWhereItLiesBeyondTheScreen) {
  // The screen is 1920 pixels wide: the right 180 pixels lie beyond it.
  Window window = patterned(1700, 400, 400, 300, true);
  RgbaImage image = picture(window_thumbnail(window, 5000));
  ASSERT_EQ(image.width, 400);
  ASSERT_EQ(image.height, 300);
  EXPECT_EQ(differences(image, [](int x, int y) { return quadrant(x, y, 400, 300); }), "");
}

TEST_F(ThumbnailsOnX11, ShowTheScreenAreaAndBlackBeyondTheScreen) {
  solid(0, 0, 40, 30, kCyan);
  solid(1880, 0, 40, 30, kGreen);
  RgbaImage left = picture(screen_thumbnail(-20, 0, 40, 30, 360));
  ASSERT_EQ(left.width, 40);
  EXPECT_EQ(differences(left, [](int x, int) { return x < 20 ? kBlack : kCyan; }), "");
  RgbaImage right = picture(screen_thumbnail(1900, 0, 40, 30, 360));
  ASSERT_EQ(right.width, 40);
  EXPECT_EQ(differences(right, [](int x, int) { return x < 20 ? kGreen : kBlack; }), "");
  // Scaled: two by two screen pixels each.
  patterned(200, 600, 400, 300, true);
  RgbaImage scaled = picture(screen_thumbnail(200, 600, 400, 300, 200));
  ASSERT_EQ(scaled.height, 150);
  EXPECT_EQ(differences(scaled, [](int x, int y) { return quadrant(x, y, 200, 150); }), "");
}

TEST_F(ThumbnailsOnX11, AnswerTheFailuresOfTheirSteps) {
  Window closed = client_->create({.map = false});
  client_->destroy(closed);
  Window hidden = client_->create({.title = "Hidden", .map = false});
  created_.push_back(hidden);
  Window dot = client_->create({.width = 1, .height = 1, .map = false});
  created_.push_back(dot);
  show(dot, true);
  struct Case {
    std::int64_t hwnd;
    std::string error;
  };
  const Case cases[] = {
      {static_cast<std::int64_t>(closed), "BadWindow (invalid Window parameter)"},
      {0, "BadWindow (invalid Window parameter)"},
      {-1, "BadWindow (invalid Window parameter)"},
      {static_cast<std::int64_t>(dot), "window has no size"},
      {static_cast<std::int64_t>(hidden), "PrintWindow failed"},
  };
  for (const auto& c : cases) {
    auto answer = test::call(*app_, "window_thumbnail", {{"hwnd", c.hwnd}, {"maxW", 360}});
    ASSERT_FALSE(answer) << c.hwnd;
    EXPECT_EQ(answer.error(), c.error) << c.hwnd;
  }
  EXPECT_EQ(screen_thumbnail(0, 0, 1920, 1, 360).error(), "monitor has no size");
}

TEST_F(ThumbnailsOnX11, LeaveNoResourceBehindOnAnyPath) {
  Window window = patterned(300, 200, 400, 300, false);
  Window hidden = client_->create({.title = "Hidden", .map = false});
  created_.push_back(hidden);
  Window closed = client_->create({.map = false});
  client_->destroy(closed);
  auto round = [&] {
    EXPECT_TRUE(window_thumbnail(window, 360));
    EXPECT_FALSE(window_thumbnail(hidden, 360));
    EXPECT_FALSE(window_thumbnail(closed, 360));
    EXPECT_TRUE(screen_thumbnail(100, 100, 640, 360, 320));
  };
  round();
  auto before = resources_of_this_process();
  ASSERT_FALSE(before.empty());
  for (int i = 0; i < 250; ++i) round();
  EXPECT_EQ(resources_of_this_process(), before);
}

}  // namespace
}  // namespace pelko

// A window that keeps repainting in changing colours, for the end-to-end tests that record the
// screen: `pelko_animated_window X Y WIDTH HEIGHT [managed]` prints its X id and runs until it is
// killed (the X server then destroys its window). A managed one is handed to the window manager,
// so the launcher lists it as a window to record.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "recorder/media_probe.h"

int main(int argc, char** argv) {
  bool managed = argc == 6 && std::string_view(argv[5]) == "managed";
  if (argc != 5 && !managed) {
    std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT [managed]\n", argv[0]);
    return 2;
  }
  pelko::test::PaintedWindow window({.x = std::atoi(argv[1]),
                                     .y = std::atoi(argv[2]),
                                     .width = static_cast<unsigned>(std::atoi(argv[3])),
                                     .height = static_cast<unsigned>(std::atoi(argv[4])),
                                     .animated = true,
                                     .managed = managed});
  if (window.id() == 0) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  std::printf("%lu\n", window.id());
  std::fflush(stdout);
  for (;;) pause();
}

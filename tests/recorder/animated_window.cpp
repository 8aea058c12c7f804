// A window that keeps repainting in changing colours, for the end-to-end tests that record the
// screen: `pelko_animated_window X Y WIDTH HEIGHT` prints its X id and runs until it is killed
// (the X server then destroys its window).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "recorder/media_probe.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  pelko::test::PaintedWindow window({.x = std::atoi(argv[1]),
                                     .y = std::atoi(argv[2]),
                                     .width = static_cast<unsigned>(std::atoi(argv[3])),
                                     .height = static_cast<unsigned>(std::atoi(argv[4])),
                                     .animated = true});
  if (window.id() == 0) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  std::printf("%lu\n", window.id());
  std::fflush(stdout);
  for (;;) pause();
}

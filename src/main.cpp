#include <cstring>

#include "lib/startup.h"

int main(int argc, char** argv) {
  pelko::RunOptions options;
  options.argc = &argc;
  options.argv = argv;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) options.headless = true;
  }
  return pelko::run(options);
}

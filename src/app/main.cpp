#include <cstring>

#include "app/startup.h"
#include "framework/shell_qt/qt_shell.h"

int main(int argc, char** argv) {
  pelko::RunOptions options;
  options.argc = &argc;
  options.argv = argv;
  options.desktop_shell = pelko::make_qt_shell;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) options.headless = true;
  }
  return pelko::run(options);
}

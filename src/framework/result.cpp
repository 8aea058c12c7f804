#include "framework/result.h"

#include <cstring>

namespace pelko {

std::string os_error_text(int errno_value) {
  char buffer[256];
  const char* message = strerror_r(errno_value, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(errno_value) + ")";
}

}  // namespace pelko

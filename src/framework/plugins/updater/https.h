#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/result.h"

namespace pelko {

// HTTPS only, redirects included; certificates and host names are always verified.
struct HttpsOptions {
  // The one authority trusted in place of the system's; tests only.
  std::optional<std::filesystem::path> ca_file;
  std::chrono::milliseconds timeout{0};  // the whole transfer; 0: none
  std::chrono::milliseconds stall{0};    // no byte for this long fails it; 0: never
  const std::atomic<bool>* cancel = nullptr;
  std::string accept;
};

struct HttpsAnswer {
  long status = 0;
  std::string body;
};

// A GET whose body (at most `max_body_bytes`) is kept in memory.
Result<HttpsAnswer> https_get(const std::string& url, const HttpsOptions& options, std::size_t max_body_bytes);

// A GET whose body goes to `chunk` as it arrives; `started` hears the content length (when the
// server gave one) once the final answer's headers are in. Answers the HTTP status; a status of
// 400 or more is an error.
struct DownloadSink {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<Status(std::string_view bytes)> chunk;
};
Result<long> https_download(const std::string& url, const HttpsOptions& options, const DownloadSink& sink);

// Once per process, before any transfer thread starts.
void https_global_init();

}  // namespace pelko

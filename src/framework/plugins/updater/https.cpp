#include "framework/plugins/updater/https.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace pelko {

namespace {

using Clock = std::chrono::steady_clock;

struct Transfer {
  const HttpsOptions* options = nullptr;
  CURL* curl = nullptr;
  Clock::time_point last_byte = Clock::now();
  bool stalled = false;
  bool headers_seen = false;
  std::string error;  // why a callback stopped the transfer
  // In memory:
  std::string* body = nullptr;
  std::size_t max_body = 0;
  // Streamed:
  const DownloadSink* sink = nullptr;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  t.last_byte = Clock::now();
  if (t.body != nullptr) {
    if (t.body->size() + length > t.max_body) {
      t.error = "the answer is too large";
      return CURL_WRITEFUNC_ERROR;
    }
    t.body->append(data, length);
    return length;
  }
  if (auto ok = t.sink->chunk(std::string_view(data, length)); !ok) {
    t.error = ok.error();
    return CURL_WRITEFUNC_ERROR;
  }
  return length;
}

// The blank line that ends a header block: the final answer's, unless it redirects on.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  t.last_byte = Clock::now();
  std::string_view line(data, length);
  if (t.sink != nullptr && !t.headers_seen && (line == "\r\n" || line == "\n")) {
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200) {
      t.headers_seen = true;
      curl_off_t content_length = -1;
      curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &content_length);
      if (t.sink->started) {
        t.sink->started(content_length >= 0 ? std::optional<std::uint64_t>(content_length) : std::nullopt);
      }
    }
  }
  return length;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.options->cancel != nullptr && t.options->cancel->load()) {
    t.error = "the transfer was cancelled";
    return 1;
  }
  if (t.options->stall.count() > 0 && Clock::now() - t.last_byte > t.options->stall) {
    t.stalled = true;
    auto ms = t.options->stall.count();
    t.error = "no data arrived for " + (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
    return 1;
  }
  return 0;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

Result<long> perform(const std::string& url, Transfer& t) {
  if (!url.starts_with("https://")) return fail("only HTTPS addresses are fetched");
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return fail("the HTTPS client cannot start");
  t.curl = curl.get();
  CURL* c = curl.get();
  char error_text[CURL_ERROR_SIZE] = {};
  std::unique_ptr<curl_slist, ListDeleter> headers;
  if (!t.options->accept.empty()) {
    headers.reset(curl_slist_append(nullptr, ("Accept: " + t.options->accept).c_str()));
  }
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (t.options->ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, t.options->ca_file->c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Pelko");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (t.options->timeout.count() > 0)
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(t.options->timeout.count()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  t.last_byte = Clock::now();
  CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) {
    if (!t.error.empty()) return fail(t.error);
    return fail(error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(code)));
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

void https_global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Result<HttpsAnswer> https_get(const std::string& url, const HttpsOptions& options, std::size_t max_body_bytes) {
  HttpsAnswer answer;
  Transfer t;
  t.options = &options;
  t.body = &answer.body;
  t.max_body = max_body_bytes;
  auto status = perform(url, t);
  if (!status) return fail(status.error());
  answer.status = *status;
  return answer;
}

Result<long> https_download(const std::string& url, const HttpsOptions& options, const DownloadSink& sink) {
  Transfer t;
  t.options = &options;
  t.sink = &sink;
  return perform(url, t);
}

}  // namespace pelko

#include "framework/plugins/updater/release.h"

#include <charconv>
#include <regex>

namespace pelko {

std::string fill_endpoint(std::string endpoint, std::string_view target, std::string_view arch,
                          std::string_view current_version) {
  for (auto [key, value] : {std::pair<std::string_view, std::string_view>{"{{target}}", target},
                            {"{{arch}}", arch},
                            {"{{current_version}}", current_version}}) {
    for (std::size_t at = endpoint.find(key); at != std::string::npos; at = endpoint.find(key, at + value.size())) {
      endpoint.replace(at, key.size(), value);
    }
  }
  return endpoint;
}

std::string_view build_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#else
  return "unknown";
#endif
}

namespace {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::string pre;
};

std::optional<Version> read_version(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  static const std::regex pattern(R"(^(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z.-]+))?)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(text.begin(), text.end(), match, pattern)) return std::nullopt;
  Version v;
  for (auto [index, out] : {std::pair{1, &v.major}, {2, &v.minor}, {3, &v.patch}}) {
    auto part = match[index];
    if (std::from_chars(&*part.first, &*part.first + part.length(), *out).ec != std::errc()) return std::nullopt;
  }
  if (match[4].matched) v.pre = match[4].str();
  return v;
}

}  // namespace

bool is_newer_version(std::string_view a, std::string_view b) {
  auto x = read_version(a);
  auto y = read_version(b);
  if (!x || !y) return false;
  if (x->major != y->major) return x->major > y->major;
  if (x->minor != y->minor) return x->minor > y->minor;
  if (x->patch != y->patch) return x->patch > y->patch;
  if (x->pre == y->pre) return false;
  if (x->pre.empty()) return true;
  if (y->pre.empty()) return false;
  return x->pre > y->pre;
}

Result<std::optional<Release>> read_release(long status, std::string_view body, std::string_view current_version) {
  if (status == 204) return std::nullopt;
  if (status != 200) return fail("the update server answered HTTP " + std::to_string(status));
  auto parsed = parse_json(body);
  if (!parsed || !parsed->is_object()) return fail("the update server's answer is not a release");
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = parsed->find(key);
    if (it == parsed->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  Release release;
  for (auto [key, out] :
       {std::pair{"version", &release.version}, {"url", &release.url}, {"signature", &release.signature}}) {
    auto value = text(key);
    if (!value || value->empty()) return fail(std::string("the update server's answer has no ") + key);
    *out = std::move(*value);
  }
  release.notes = text("notes").value_or("");
  release.date = text("date").value_or("");
  if (!is_newer_version(release.version, current_version)) return std::nullopt;
  if (!release.url.starts_with("https://")) return fail("the update's address is not HTTPS");
  return release;
}

json release_json(const Release& release) {
  return {{"version", release.version},
          {"notes", release.notes},
          {"date", release.date},
          {"url", release.url},
          {"signature", release.signature}};
}

}  // namespace pelko

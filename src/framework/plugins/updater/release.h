#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "framework/json.h"
#include "framework/result.h"

namespace pelko {

// What the update endpoint announces.
struct Release {
  std::string version;
  std::string notes;
  std::string date;
  std::string url;        // the package, HTTPS
  std::string signature;  // base64 of the package's ".minisig" text
};

// The endpoint with {{target}}, {{arch}} and {{current_version}} filled in.
std::string fill_endpoint(std::string endpoint, std::string_view target, std::string_view arch,
                          std::string_view current_version);

// The processor architecture this program was built for ("x86_64", "aarch64", ...).
std::string_view build_arch();

// Three dot-separated numbers, optionally "-" and a pre-release text; false when either is unreadable.
bool is_newer_version(std::string_view a, std::string_view b);

// The endpoint's answer: 204 is none, 200 a release (none unless it is newer than `current`),
// anything else an error.
Result<std::optional<Release>> read_release(long status, std::string_view body, std::string_view current_version);

json release_json(const Release& release);

}  // namespace pelko

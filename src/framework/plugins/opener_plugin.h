#pragma once

// Opening addresses and revealing files for pages:
//   "opener:open_url" {url} -> null; an address `allowed` refuses is not allowed
//   "opener:reveal_item_in_dir" {path} -> null
// How either is done is the desktop's, handed in by start-up.

#include <functional>
#include <string>

#include "framework/app.h"

namespace pelko {

struct OpenerOptions {
  std::function<bool(const std::string& url)> allowed;
  std::function<Status(const std::string& url)> open_url;
  std::function<Status(const std::string& path)> reveal;
};

class OpenerPlugin final : public Plugin {
 public:
  explicit OpenerPlugin(OpenerOptions options) : options_(std::move(options)) {}
  std::string_view name() const override { return "opener"; }
  Status start(App&) override { return {}; }
  bool handle(App& app, Invocation& call) override;

 private:
  Result<json> run(const Invocation& call);
  OpenerOptions options_;
};

}  // namespace pelko

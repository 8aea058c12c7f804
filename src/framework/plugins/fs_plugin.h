#pragma once

// File-system access for pages, limited to the folders of a scope (resolved after ".." and
// symbolic links; anything else is refused as not allowed). Commands and their arguments:
//   "fs:read_file" {path} -> base64 of the bytes    "fs:read_text_file" {path} -> text
//   "fs:read_dir" {path} -> [{name, isDirectory, isFile, isSymlink}]
//   "fs:exists" {path} -> boolean
//   "fs:write_file" {path, data: base64}            "fs:write_text_file" {path, contents}
//   "fs:mkdir" {path, recursive?}                   "fs:copy_file" {fromPath, toPath}
//   "fs:rename" {oldPath, newPath}                  "fs:remove" {path, recursive?}
// The changing ones answer null.

#include <filesystem>
#include <functional>
#include <vector>

#include "framework/app.h"

namespace pelko {

using ScopeRoots = std::function<std::vector<std::filesystem::path>()>;

// The path as it resolves, when it lies inside one of the roots (or is one, with `root_ok`).
Result<std::filesystem::path> resolve_in_scope(const std::string& path, const std::vector<std::filesystem::path>& roots,
                                               bool root_ok);

class FsPlugin final : public Plugin {
 public:
  explicit FsPlugin(ScopeRoots roots) : roots_(std::move(roots)) {}
  std::string_view name() const override { return "fs"; }
  Status start(App&) override { return {}; }
  bool handle(App& app, Invocation& call) override;

 private:
  Result<json> run(const Invocation& call);
  ScopeRoots roots_;
};

}  // namespace pelko

#include "framework/plugins/fs_plugin.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "framework/base64.h"
#include "framework/command_table.h"

namespace pelko {

namespace fs = std::filesystem;

namespace {

bool is_within(const fs::path& path, const fs::path& root) {
  auto [end, _] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return end == root.end();
}

std::string error_text(const std::error_code& error) { return os_error_text(error.value()); }

Result<std::string> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(os_error_text(errno));
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return fail(os_error_text(errno));
  return out.str();
}

Status write_all_to(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return fail(os_error_text(errno));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return fail(os_error_text(errno));
  return {};
}

bool flag(const Invocation& call, const char* key) {
  const json& args = std::get<json>(call.body);
  auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

Result<fs::path> resolve_in_scope(const std::string& path, const std::vector<fs::path>& roots, bool root_ok) {
  fs::path given(path);
  if (path.empty() || !given.is_absolute()) return fail("not an absolute path");
  std::error_code error;
  // The part that exists comes back free of links and ".."; the rest is only normalised.
  fs::path resolved = fs::weakly_canonical(given, error);
  if (error) return fail(error_text(error));
  // A link left in the rest dangles, and would lead wherever it points once written through.
  fs::path prefix;
  for (const auto& part : resolved) {
    prefix /= part;
    if (fs::is_symlink(fs::symlink_status(prefix, error))) return fail("outside the scope");
  }
  for (const fs::path& root : roots) {
    fs::path base = fs::weakly_canonical(root, error);
    if (error || base.empty()) continue;
    if (resolved == base) {
      if (root_ok) return resolved;
      continue;
    }
    if (is_within(resolved, base)) return resolved;
  }
  return fail("outside the scope");
}

bool FsPlugin::handle(App& app, Invocation& call) {
  if (!call.command.starts_with("fs:")) return false;
  app.shell().post([this, call] { call.answer(run(call)); });
  return true;
}

Result<json> FsPlugin::run(const Invocation& call) {
  const std::string& cmd = call.command;
  std::vector<fs::path> roots = roots_ ? roots_() : std::vector<fs::path>{};
  // Each path argument, resolved; outside the scope the command is not allowed.
  auto scoped = [&](const char* key, bool root_ok) -> Result<fs::path> {
    auto text = arg<std::string>(call, key);
    if (!text) return fail(text.error());
    auto resolved = resolve_in_scope(*text, roots, root_ok);
    if (!resolved) return fail(not_allowed_text(cmd));
    return resolved;
  };
  std::error_code error;
  auto done = [&]() -> Result<json> {
    if (error) return fail(error_text(error));
    return json(nullptr);
  };

  if (cmd == "fs:read_file" || cmd == "fs:read_text_file") {
    auto path = scoped("path", false);
    if (!path) return fail(path.error());
    auto bytes = read_all(*path);
    if (!bytes) return fail(bytes.error());
    if (cmd == "fs:read_file") return json(base64_encode(*bytes));
    return json(*bytes);
  }
  if (cmd == "fs:read_dir") {
    auto path = scoped("path", true);
    if (!path) return fail(path.error());
    json entries = json::array();
    for (fs::directory_iterator it(*path, error), end; !error && it != end; it.increment(error)) {
      auto status = it->symlink_status(error);
      if (error) break;
      entries.push_back({{"name", it->path().filename().string()},
                         {"isDirectory", fs::is_directory(status)},
                         {"isFile", fs::is_regular_file(status)},
                         {"isSymlink", fs::is_symlink(status)}});
    }
    if (error) return fail(error_text(error));
    std::sort(entries.begin(), entries.end(), [](const json& a, const json& b) { return a["name"] < b["name"]; });
    return entries;
  }
  if (cmd == "fs:exists") {
    auto path = scoped("path", true);
    if (!path) return fail(path.error());
    return json(fs::exists(*path, error));
  }
  if (cmd == "fs:write_file" || cmd == "fs:write_text_file") {
    bool binary = cmd == "fs:write_file";
    auto text = arg<std::string>(call, binary ? "data" : "contents");
    if (!text) return fail(text.error());
    auto path = scoped("path", false);
    if (!path) return fail(path.error());
    std::string bytes = *text;
    if (binary) {
      auto decoded = base64_decode(*text);
      if (!decoded) return fail(invalid_args_text(cmd, "data", "expected base64"));
      bytes = std::move(*decoded);
    }
    return null_or(write_all_to(*path, bytes));
  }
  if (cmd == "fs:mkdir") {
    auto path = scoped("path", false);
    if (!path) return fail(path.error());
    if (flag(call, "recursive")) fs::create_directories(*path, error);
    else fs::create_directory(*path, error);
    return done();
  }
  if (cmd == "fs:copy_file" || cmd == "fs:rename") {
    bool copy = cmd == "fs:copy_file";
    auto from = scoped(copy ? "fromPath" : "oldPath", false);
    if (!from) return fail(from.error());
    auto to = scoped(copy ? "toPath" : "newPath", false);
    if (!to) return fail(to.error());
    if (copy) fs::copy_file(*from, *to, fs::copy_options::overwrite_existing, error);
    else fs::rename(*from, *to, error);
    return done();
  }
  if (cmd == "fs:remove") {
    auto path = scoped("path", false);
    if (!path) return fail(path.error());
    if (flag(call, "recursive")) fs::remove_all(*path, error);
    else if (!fs::remove(*path, error) && !error) return fail(os_error_text(ENOENT));
    return done();
  }
  return fail(unknown_command_text(cmd));
}

}  // namespace pelko

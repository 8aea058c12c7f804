#include "lib/export_sink.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <vector>

#include "framework/command_table.h"
#include "lib/export_engine.h"

namespace pelko {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPartMark = ".pelko-part-";
// Room for the mark and the numbers inside the system's 255-byte name limit.
constexpr std::size_t kLongestNameInPart = 200;

// ".NAME.pelko-part-PID-N": hidden, and a name no one gives a file of their own.
std::string part_name_for(std::string_view name) {
  static std::atomic<unsigned> counter{0};
  return "." + std::string(name.substr(0, kLongestNameInPart)) + std::string(kPartMark) +
         std::to_string(current_process_id()) + "-" + std::to_string(counter++);
}

// Only names of the part form are ever removed, whatever a list holds.
bool is_part_name(std::string_view name) {
  auto mark = name.rfind(kPartMark);
  if (!name.starts_with('.') || mark == std::string_view::npos) return false;
  std::string_view rest = name.substr(mark + kPartMark.size());
  auto dash = rest.find('-');
  if (dash == std::string_view::npos) return false;
  std::string_view count = rest.substr(dash + 1);
  if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return process_id_in(rest, "", rest.substr(dash)).has_value();
}

std::vector<fs::path> read_list(const fs::path& list) {
  std::vector<fs::path> paths;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) paths.emplace_back(line);
  }
  return paths;
}

void write_list(const fs::path& list, const std::vector<fs::path>& paths) {
  auto folder = Folder::open(list.parent_path());
  if (!folder) return;
  std::string text;
  for (const auto& path : paths) text += path.string() + "\n";
  (void)folder->replace(list.filename().string(), text);
}

using OpenFiles = std::map<std::uint64_t, OpenExport>;

// The open parts of this process, with `also` (one about to be created), and the listed parts of
// others that are still there (another copy's, or a dead run's not yet swept).
void list_parts(const ExportState& state, const OpenFiles& files, const std::optional<fs::path>& also = {}) {
  if (!state.parts_list) return;
  std::vector<fs::path> ours;
  for (const auto& [owner, open] : files) {
    if (!open.direct()) ours.push_back(open.part_path());
  }
  if (also) ours.push_back(*also);
  std::vector<fs::path> paths;
  for (const auto& path : read_list(*state.parts_list)) {
    if (std::find(ours.begin(), ours.end(), path) != ours.end() || !is_part_name(path.filename().string())) continue;
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error))) paths.push_back(path);
  }
  paths.insert(paths.end(), ours.begin(), ours.end());
  write_list(*state.parts_list, paths);
}

// Where the file goes: its folder, opened, and its name there. A link is followed to its file,
// which the rename then replaces, not the link.
Result<std::pair<Folder, std::string>> destination(const std::string& path) {
  if (auto ok = usable_path(path); !ok) return fail(ok.error());
  fs::path chosen(path);
  std::error_code error;
  if (fs::is_symlink(chosen, error)) {
    if (auto target = fs::canonical(chosen, error); !error) chosen = target;
  }
  std::string name = chosen.filename().string();
  if (name.empty() || name == "." || name == "..") return fail(os_error_text(path.empty() ? ENOENT : EISDIR));
  auto folder = Folder::open(chosen.has_parent_path() ? chosen.parent_path() : fs::path("."));
  if (!folder) return fail(folder.error());
  if (auto entry = folder->entry(name); entry && entry->kind == Folder::Kind::directory) {
    return fail(os_error_text(EISDIR));
  }
  return std::pair<Folder, std::string>(std::move(*folder), std::move(name));
}

void remove_part(OpenExport& open) {
  (void)open.file.close();
  if (!open.direct()) (void)open.folder.remove(open.part_name);
}

// The part on disk, then renamed over the name and the rename on disk: the file appears whole or
// not at all, with the mode the file it replaces had. It stays open (and locked) until renamed, so
// no sweep can take it for a dead run's.
Status finish(OpenExport& open) {
  if (open.direct()) return open.file.close();
  Status done;
  if (auto old = open.folder.entry(open.name); old && old->kind == Folder::Kind::regular) {
    done = open.file.set_permissions(old->permissions);
  }
  if (done) done = open.file.sync();
  if (done) done = open.folder.rename(open.part_name, open.name);
  if (!done) {
    remove_part(open);
    return done;
  }
  done = open.folder.sync();
  if (Status closed = open.file.close(); done) done = closed;
  return done;
}

// The page's open file taken out of the state, and the list of parts kept up to date.
template <class Then>
Result<json> take_out(ExportState& state, std::uint64_t owner, Then then) {
  auto guard = state.files.lock();
  if (!guard) return fail(guard.error());
  auto& files = **guard;
  auto open = files.find(owner);
  if (open == files.end()) return nullptr;
  OpenExport taken = std::move(open->second);
  files.erase(open);
  Status done = then(taken);
  list_parts(state, files);
  if (!done) return fail(done.error());
  return nullptr;
}

}  // namespace

Result<json> export_begin(ExportState& state, std::uint64_t owner, const std::string& path) {
  auto place = destination(path);
  if (!place) return fail(place.error());
  auto& [folder, name] = *place;
  // Held from the listing on, so that no other begin or end writes the list in between.
  auto guard = state.files.lock();
  if (!guard) return fail(guard.error());
  auto& files = **guard;
  std::optional<OutputFile> file;
  std::string part;
  if (auto entry = folder.entry(name); entry && entry->kind == Folder::Kind::other) {
    auto special = OutputFile::create(folder.path() / name, OutputFile::Create::replace);
    if (!special) return fail(special.error());
    file = std::move(*special);
  }
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    part = part_name_for(name);
    // Listed before it exists: a kill right after the create leaves a part the next start finds.
    list_parts(state, files, folder.path() / part);
    auto created = folder.create_new(part);
    // Where the file system has no locks the part is never taken for a dead run's: a sweep
    // cannot lock it either, and keeps it.
    if (created && *created) (void)(*created)->lock();
    if (!created) {
      list_parts(state, files);
      return fail(created.error());
    }
    file = std::move(*created);
  }
  if (!file) {
    list_parts(state, files);
    return fail(os_error_text(EEXIST));
  }
  OpenExport opened{std::move(folder), std::move(name), std::move(part), std::move(*file)};
  if (auto previous = files.find(owner); previous != files.end()) {
    remove_part(previous->second);
    files.erase(previous);
  }
  files.emplace(owner, std::move(opened));
  list_parts(state, files);
  return nullptr;
}

Result<json> export_chunk(ExportState& state, const Invocation& call) {
  if (!call.has_raw_body()) return fail("expected raw body");
  auto guard = state.files.lock();
  if (!guard) return fail(guard.error());
  auto& files = **guard;
  auto open = files.find(call.connection_id);
  if (open == files.end()) return fail("export not started");
  if (auto written = open->second.file.write_all(std::get<std::string>(call.body)); !written) {
    return fail(written.error());
  }
  return nullptr;
}

Result<json> export_end(ExportState& state, std::uint64_t owner) { return take_out(state, owner, finish); }

Result<json> export_abort(ExportState& state, std::uint64_t owner) {
  return take_out(state, owner, [](OpenExport& open) -> Status {
    remove_part(open);
    return {};
  });
}

void remove_abandoned_export_parts(const fs::path& list) {
  std::vector<fs::path> kept;
  for (const auto& path : read_list(list)) {
    std::string name = path.filename().string();
    if (!is_part_name(name)) continue;
    auto folder = Folder::open(path.parent_path());
    if (!folder) continue;
    // Its writer's lock says it lives, wherever that writer runs; a folder out of reach (an
    // unmounted drive) keeps the entry for a later start.
    auto removed = folder->remove_unless_locked(name);
    if (!removed || *removed == Folder::Removed::in_use) kept.push_back(path);
  }
  write_list(list, kept);
}

namespace {

template <class Command>
CommandFn on_export_state(Command command) {
  return [command](App& app, const Invocation& call) -> Result<json> {
    ExportState* state = app.states().try_get<ExportState>();
    if (state == nullptr) return fail("the export sink is not registered");
    if (auto allowed = allow_engine_call(app, call); !allowed) return fail(allowed.error());
    return command(*state, call);
  };
}

}  // namespace

void add_export_commands(CommandTable& table) {
  table.add("export_begin", on_export_state([](ExportState& state, const Invocation& call) -> Result<json> {
              auto path = arg<std::string>(call, "path");
              if (!path) return fail(path.error());
              return export_begin(state, call.connection_id, *path);
            }));
  table.add("export_chunk", on_export_state(export_chunk));
  table.add("export_end", on_export_state([](ExportState& state, const Invocation& call) {
              return export_end(state, call.connection_id);
            }));
  table.add("export_abort", on_export_state([](ExportState& state, const Invocation& call) {
              return export_abort(state, call.connection_id);
            }));
}

}  // namespace pelko

#include "lib/export_sink.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <vector>

#include "framework/command_table.h"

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

// The process that writes a part, from its name; nullopt for a name that is not a part's.
std::optional<int> part_writer(std::string_view name) {
  auto mark = name.rfind(kPartMark);
  if (!name.starts_with('.') || mark == std::string_view::npos) return std::nullopt;
  std::string_view rest = name.substr(mark + kPartMark.size());
  auto dash = rest.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view count = rest.substr(dash + 1);
  if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return process_id_in(rest, "", rest.substr(dash));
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

// The open parts of this process, with those of others (another copy's, or not yet swept).
void list_parts(const ExportState& state, const std::map<std::string, OpenExport, std::less<>>& files) {
  if (!state.parts_list) return;
  std::vector<fs::path> paths;
  for (const auto& path : read_list(*state.parts_list)) {
    auto writer = part_writer(path.filename().string());
    if (writer && *writer != current_process_id()) paths.push_back(path);
  }
  for (const auto& [label, open] : files) {
    if (!open.direct()) paths.push_back(open.part_path());
  }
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

// The part on disk, then renamed over the name: the file appears whole or not at all.
Status finish(OpenExport& open) {
  if (open.direct()) return open.file.close();
  Status done = open.file.sync();
  if (done) done = open.file.close();
  if (done) done = open.folder.rename(open.part_name, open.name);
  if (!done) (void)open.folder.remove(open.part_name);
  return done;
}

// The window's open file taken out of the state, and the list of parts kept up to date.
template <class Then>
Result<json> take_out(ExportState& state, std::string_view window, Then then) {
  auto guard = state.files.lock();
  if (!guard) return fail(guard.error());
  auto& files = **guard;
  auto open = files.find(window);
  if (open == files.end()) return nullptr;
  OpenExport taken = std::move(open->second);
  files.erase(open);
  Status done = then(taken);
  list_parts(state, files);
  if (!done) return fail(done.error());
  return nullptr;
}

}  // namespace

Result<json> export_begin(ExportState& state, std::string_view window, const std::string& path) {
  auto place = destination(path);
  if (!place) return fail(place.error());
  auto& [folder, name] = *place;
  std::optional<OutputFile> file;
  std::string part;
  if (auto entry = folder.entry(name); entry && entry->kind == Folder::Kind::other) {
    auto special = OutputFile::create(folder.path() / name, OutputFile::Create::replace);
    if (!special) return fail(special.error());
    file = std::move(*special);
  }
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    part = part_name_for(name);
    auto created = folder.create_new(part);
    if (!created) return fail(created.error());
    file = std::move(*created);
  }
  if (!file) return fail(os_error_text(EEXIST));
  OpenExport opened{std::move(folder), std::move(name), std::move(part), std::move(*file)};
  auto guard = state.files.lock();
  if (!guard) {
    remove_part(opened);
    return fail(guard.error());
  }
  auto& files = **guard;
  if (auto previous = files.find(window); previous != files.end()) {
    remove_part(previous->second);
    files.erase(previous);
  }
  files.emplace(std::string(window), std::move(opened));
  list_parts(state, files);
  return nullptr;
}

Result<json> export_chunk(ExportState& state, const Invocation& call) {
  if (!call.has_raw_body()) return fail("expected raw body");
  auto guard = state.files.lock();
  if (!guard) return fail(guard.error());
  auto& files = **guard;
  auto open = files.find(call.window_label);
  if (open == files.end()) return fail("export not started");
  if (auto written = open->second.file.write_all(std::get<std::string>(call.body)); !written) {
    return fail(written.error());
  }
  return nullptr;
}

Result<json> export_end(ExportState& state, std::string_view window) { return take_out(state, window, finish); }

Result<json> export_abort(ExportState& state, std::string_view window) {
  return take_out(state, window, [](OpenExport& open) -> Status {
    remove_part(open);
    return {};
  });
}

void remove_abandoned_export_parts(const fs::path& list) {
  std::vector<fs::path> kept;
  for (const auto& path : read_list(list)) {
    std::string name = path.filename().string();
    auto writer = part_writer(name);
    // Only what is named as a part is ever removed, whatever else the list holds.
    if (!writer) continue;
    if (*writer == current_process_id() || process_is_running(*writer)) {
      kept.push_back(path);
      continue;
    }
    if (auto folder = Folder::open(path.parent_path())) (void)folder->remove(name);
  }
  write_list(list, kept);
}

namespace {

template <class Command>
CommandFn on_export_state(Command command) {
  return [command](App& app, const Invocation& call) -> Result<json> {
    ExportState* state = app.states().try_get<ExportState>();
    if (state == nullptr) return fail("the export sink is not registered");
    return command(*state, call);
  };
}

}  // namespace

void add_export_commands(CommandTable& table) {
  table.add("export_begin", on_export_state([](ExportState& state, const Invocation& call) -> Result<json> {
              auto path = arg<std::string>(call, "path");
              if (!path) return fail(path.error());
              return export_begin(state, call.window_label, *path);
            }));
  table.add("export_chunk", on_export_state(export_chunk));
  table.add("export_end", on_export_state([](ExportState& state, const Invocation& call) {
              return export_end(state, call.window_label);
            }));
  table.add("export_abort", on_export_state([](ExportState& state, const Invocation& call) {
              return export_abort(state, call.window_label);
            }));
}

}  // namespace pelko

#include "recorder/take_note.h"

#include "recorder/recording_files.h"

namespace pelko {

Result<std::shared_ptr<TakeNote>> TakeNote::create(const std::filesystem::path& path, const ordered_json& facts) {
  auto file = OutputFile::create(path, OutputFile::Create::replace_regular, 0644);
  if (!file) return fail(file.error());
  if (auto written = file->write_all(write_json(facts, false) + "\n"); !written) return fail(written.error());
  return std::shared_ptr<TakeNote>(new TakeNote(path, std::move(*file)));
}

void TakeNote::add(const ordered_json& line) {
  std::string text = write_json(line, false) + "\n";
  std::lock_guard lock(mutex_);
  (void)file_.write_all(text);
}

}  // namespace pelko

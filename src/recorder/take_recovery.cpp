#include "recorder/take_recovery.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <system_error>

#include "audio/wav_writer.h"
#include "platform/files.h"
#include "platform/video_encoder.h"
#include "recorder/recording_files.h"
#include "recorder/take_note.h"

namespace pelko {

namespace {

namespace fs = std::filesystem;

bool is_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// The take's note line by line; a line cut short by the crash, or not JSON, is skipped.
std::vector<json> read_note(const fs::path& path) {
  std::vector<json> lines;
  auto file = InputFile::open(path);
  if (!file) return lines;
  // Far more than any take notes; a larger file is no note of ours.
  constexpr std::uint64_t kMostNoteBytes = 16u << 20;
  if (file->size_bytes() > kMostNoteBytes) return lines;
  auto text = file->read_rest();
  if (!text) return lines;
  std::size_t at = 0;
  while (at < text->size()) {
    std::size_t end = text->find('\n', at);
    if (end == std::string::npos) break;  // the last line never got its end
    if (auto line = parse_json(std::string_view(*text).substr(at, end - at)); line && line->is_object()) {
      lines.push_back(std::move(*line));
    }
    at = end + 1;
  }
  return lines;
}

std::optional<MonRect> rect_of(const json& value) {
  if (!value.is_object()) return std::nullopt;
  MonRect rect;
  for (auto [key, field] :
       {std::pair{"x", &rect.x}, {"y", &rect.y}, {"width", &rect.width}, {"height", &rect.height}}) {
    if (!value.contains(key) || !value[key].is_number_integer()) return std::nullopt;
    *field = value[key].get<std::int32_t>();
  }
  return rect;
}

double number_or(const json& line, const char* key, double otherwise) {
  return line.contains(key) && line[key].is_number() ? line[key].get<double>() : otherwise;
}

// The take's metadata from its note and from what its files hold; the note's facts where it has
// them, the files' otherwise.
RecordingMeta recovered_meta(const std::string& id, const fs::path& folder, const VideoFacts& video,
                             const std::vector<json>& note) {
  RecordingMeta meta;
  meta.id = id;
  meta.video_file = id + ".mp4";
  meta.width = video.width;
  meta.height = video.height;
  meta.fps = std::clamp<std::uint32_t>(video.fps == 0 ? 30 : video.fps, 24, 60);
  meta.monitor = {0, 0, static_cast<std::int32_t>(video.width), static_cast<std::int32_t>(video.height)};
  meta.capture_kind = "monitor";
  try {
    meta.started_at_ms = std::stoull(id.substr(4));
  } catch (...) {
    meta.started_at_ms = 0;
  }

  std::optional<double> mic_offset, system_offset, pending_pause;
  if (!note.empty()) {
    const json& facts = note.front();
    if (facts.value("id", "") == id) {
      if (facts.contains("fps") && facts["fps"].is_number_unsigned()) meta.fps = facts["fps"].get<std::uint32_t>();
      if (auto monitor = rect_of(facts.value("monitor", json()))) meta.monitor = *monitor;
      if (facts.contains("captureKind") && facts["captureKind"].is_string()) {
        meta.capture_kind = facts["captureKind"].get<std::string>();
      }
      meta.crop = rect_of(facts.value("crop", json()));
      if (facts.contains("startedAtMs") && facts["startedAtMs"].is_number_unsigned()) {
        meta.started_at_ms = facts["startedAtMs"].get<std::uint64_t>();
      }
    }
  }
  for (const auto& line : note) {
    if (line.contains("firstFrameOffsetMs")) meta.first_frame_offset_ms = number_or(line, "firstFrameOffsetMs", 0);
    if (line.contains("micOffsetMs")) mic_offset = number_or(line, "micOffsetMs", 0);
    if (line.contains("systemAudioOffsetMs")) system_offset = number_or(line, "systemAudioOffsetMs", 0);
    if (line.contains("pausedAt")) pending_pause = number_or(line, "pausedAt", 0);
    if (line.contains("pause") && line["pause"].is_array() && line["pause"].size() == 2 &&
        line["pause"][0].is_number() && line["pause"][1].is_number()) {
      meta.pauses.push_back({line["pause"][0].get<double>(), line["pause"][1].get<double>()});
      pending_pause.reset();
    }
  }

  // The take lasted as long as the longest of its tracks.
  double duration = meta.first_frame_offset_ms + video.duration_ms;
  auto sound = [&](const char* suffix, std::optional<double> offset) -> std::optional<AudioTrack> {
    fs::path path = folder / (id + suffix);
    if (!is_file(path)) return std::nullopt;
    auto wav = repair_wav_sizes(path);
    if (!wav) return std::nullopt;
    duration = std::max(duration, offset.value_or(0) + wav->duration_ms());
    return AudioTrack{id + suffix, offset.value_or(0)};
  };
  meta.mic = sound(".mic.wav", mic_offset);
  meta.system_audio = sound(".sys.wav", system_offset);
  meta.duration_ms = static_cast<std::uint64_t>(std::max(duration, 0.0));
  // A pause still open when the take ended closes with it.
  if (pending_pause) meta.pauses.push_back({*pending_pause, static_cast<double>(meta.duration_ms)});
  return meta;
}

// Repairs one take: whether it had to, or the reason when it cannot.
Result<bool> recover_take(const std::string& id, const fs::path& folder) {
  fs::path video = folder / (id + ".mp4");
  fs::path index = folder / (id + std::string(kVideoIndexSuffix));
  fs::path note = folder / (id + std::string(kTakeNoteSuffix));
  fs::path meta_path = folder / (id + ".meta.json");

  std::optional<VideoFacts> facts;
  if (is_file(index)) {
    // Rebuilt beside the video and renamed over it only once whole.
    fs::path rebuilt = folder / ("." + id + ".mp4.rebuilt");
    auto made = rebuild_video(video, index, rebuilt);
    if (!made) {
      remove_quietly(rebuilt);
      return fail(made.error());
    }
    std::error_code error;
    fs::rename(rebuilt, video, error);
    if (error) {
      remove_quietly(rebuilt);
      return fail(os_error_text(error.value()));
    }
    remove_quietly(index);
    facts = *made;
  }
  if (is_file(meta_path)) {
    remove_quietly(note);
    return facts.has_value();
  }
  if (!facts) {
    auto read = read_video_facts(video);
    if (!read) return fail(read.error());
    facts = *read;
  }

  RecordingMeta meta = recovered_meta(id, folder, *facts, read_note(note));
  ordered_json value = meta_json(meta);
  value["recovered"] = true;
  // The pointer track lived in memory: a take that lost it gets an empty one, as a take
  // recorded without moving the pointer would have.
  fs::path mouse = folder / (id + ".mouse.json");
  if (!is_file(mouse)) {
    if (auto saved = write_text_file(mouse, write_mouse_track_json({})); !saved) return fail(saved.error());
  }
  if (auto written = write_text_file(meta_path, write_json(value, true)); !written) return fail(written.error());
  remove_quietly(note);
  return true;
}

}  // namespace

RecoveryReport recover_takes(const fs::path& folder) {
  RecoveryReport report;
  auto opened = Folder::open(folder);
  if (!opened) return report;
  std::set<std::string> ids;
  for (const auto& name : opened->names()) {
    if (!name.starts_with("rec-")) continue;
    for (std::string_view suffix : {kVideoIndexSuffix, kTakeNoteSuffix}) {
      if (name.size() > suffix.size() && name.ends_with(suffix))
        ids.insert(name.substr(0, name.size() - suffix.size()));
    }
  }
  for (const auto& id : ids) {
    // An id names files of the folder only.
    if (id.find('/') != std::string::npos || id.find("..") != std::string::npos) continue;
    if (!is_file(folder / (id + ".mp4"))) {
      // A take cancelled or deleted while its side files stayed: nothing to repair.
      remove_quietly(folder / (id + std::string(kVideoIndexSuffix)));
      remove_quietly(folder / (id + std::string(kTakeNoteSuffix)));
      continue;
    }
    auto repaired = recover_take(id, folder);
    if (!repaired) {
      std::string line = "[pelko] the take " + id + " cannot be recovered: " + repaired.error();
      std::fputs((line + "\n").c_str(), stderr);
      report.failures.push_back(std::move(line));
    } else if (*repaired) {
      report.recovered.push_back(id);
    }
  }
  return report;
}

}  // namespace pelko

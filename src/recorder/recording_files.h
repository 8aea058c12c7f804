#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/json.h"
#include "framework/result.h"
#include "recorder/capture_handler.h"
#include "recorder/mouse_track.h"
#include "recorder/recorder_state.h"

namespace pelko {

// A sound file of a recording and the time of its first sample, milliseconds since the start.
struct AudioTrack {
  std::string file;
  double offset_ms = 0;
};

// What a stopped recording consists of; the ".meta.json" file and the stop's answer.
struct RecordingMeta {
  std::string id;
  std::string video_file;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  MonRect monitor;
  std::string capture_kind;
  std::optional<MonRect> crop;
  std::optional<AudioTrack> mic;
  std::optional<AudioTrack> system_audio;
  std::vector<PauseSpan> pauses;
  std::uint64_t started_at_ms = 0;
  std::uint64_t duration_ms = 0;
  double first_frame_offset_ms = 0;
};

// The members in their fixed order.
ordered_json serialize_mon_rect(const MonRect& rect);
ordered_json meta_json(const RecordingMeta& meta);
ordered_json mouse_track_json(const MouseTrack& track);

// JSON text: compact (no space or line break) or pretty (two spaces per level, empty arrays as
// [], no line break at the end). Numbers that are floats are written in their shortest form that
// reads back the same, whole ones with ".0"; a float that is not finite is written null.
std::string write_json(const ordered_json& value, bool pretty);

std::string write_mouse_track_json(const MouseTrack& track);

// Writes the whole text in one go, creating or replacing the file; the system's text on failure.
Status write_text_file(const std::filesystem::path& path, const std::string& text);

}  // namespace pelko

#include "recorder/recording_files.h"

#include <charconv>
#include <cmath>

#include "platform/files.h"

namespace pelko {

namespace {

void write_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Decimals from 1e-5 up to below 1e16 (100000 is "100000.0", not "1e+05"); exponent form
  // only beyond. Either way the shortest digits that read back as the same value.
  double magnitude = std::fabs(value);
  bool decimal = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e16);
  char text[64];
  auto written = std::to_chars(text, text + sizeof text, value,
                               decimal ? std::chars_format::fixed : std::chars_format::scientific);
  std::string_view number(text, static_cast<std::size_t>(written.ptr - text));
  out += number;
  // A whole value keeps one decimal, as a float.
  if (number.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void write_value(std::string& out, const ordered_json& value, bool pretty, int depth) {
  auto line_break = [&](int level) {
    if (!pretty) return;
    out += '\n';
    out.append(static_cast<std::size_t>(level) * 2, ' ');
  };
  if (value.is_object() || value.is_array()) {
    bool object = value.is_object();
    if (value.empty()) {
      out += object ? "{}" : "[]";
      return;
    }
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!first) out += ',';
      first = false;
      line_break(depth + 1);
      if (object) {
        out += ordered_json(it.key()).dump();
        out += pretty ? ": " : ":";
      }
      write_value(out, *it, pretty, depth + 1);
    }
    line_break(depth);
    out += object ? '}' : ']';
  } else if (value.is_number_float()) {
    write_float(out, value.get<double>());
  } else {
    out += value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  }
}

ordered_json audio_track_json(const std::optional<AudioTrack>& track) {
  if (!track) return nullptr;
  ordered_json out = ordered_json::object();
  out["file"] = track->file;
  out["offsetMs"] = track->offset_ms;
  return out;
}

}  // namespace

ordered_json serialize_mon_rect(const MonRect& rect) {
  ordered_json out = ordered_json::object();
  out["x"] = rect.x;
  out["y"] = rect.y;
  out["width"] = rect.width;
  out["height"] = rect.height;
  return out;
}

ordered_json meta_json(const RecordingMeta& meta) {
  ordered_json out = ordered_json::object();
  out["id"] = meta.id;
  out["videoFile"] = meta.video_file;
  out["width"] = meta.width;
  out["height"] = meta.height;
  out["fps"] = meta.fps;
  out["monitor"] = serialize_mon_rect(meta.monitor);
  out["captureKind"] = meta.capture_kind;
  out["crop"] = meta.crop ? serialize_mon_rect(*meta.crop) : ordered_json(nullptr);
  out["mic"] = audio_track_json(meta.mic);
  out["systemAudio"] = audio_track_json(meta.system_audio);
  ordered_json pauses = ordered_json::array();
  for (const auto& [start, end] : meta.pauses) pauses.push_back(ordered_json::array({start, end}));
  out["pauses"] = std::move(pauses);
  out["startedAtMs"] = meta.started_at_ms;
  out["durationMs"] = meta.duration_ms;
  out["firstFrameOffsetMs"] = meta.first_frame_offset_ms;
  return out;
}

ordered_json mouse_track_json(const MouseTrack& track) {
  ordered_json samples = ordered_json::array();
  for (const auto& sample : track.samples) {
    samples.push_back(ordered_json::array({sample.t, sample.x, sample.y, sample.buttons}));
  }
  ordered_json clicks = ordered_json::array();
  for (const auto& click : track.clicks) {
    ordered_json entry = ordered_json::object();
    entry["t"] = click.t;
    entry["x"] = click.x;
    entry["y"] = click.y;
    entry["button"] = click.button;
    clicks.push_back(std::move(entry));
  }
  ordered_json keys = ordered_json::array();
  for (const auto& key : track.keys) {
    ordered_json entry = ordered_json::object();
    entry["t"] = key.t;
    entry["mods"] = key.mods;
    entry["key"] = key.key;
    keys.push_back(std::move(entry));
  }
  ordered_json out = ordered_json::object();
  out["samples"] = std::move(samples);
  out["clicks"] = std::move(clicks);
  out["keys"] = std::move(keys);
  return out;
}

std::string write_json(const ordered_json& value, bool pretty) {
  std::string out;
  write_value(out, value, pretty, 0);
  return out;
}

std::string write_mouse_track_json(const MouseTrack& track) { return write_json(mouse_track_json(track), false); }

Status write_text_file(const std::filesystem::path& path, const std::string& text) {
  // The recording's own name: a link or a FIFO planted there is refused, not written through.
  auto file = OutputFile::create(path, OutputFile::Create::replace_regular, 0644);
  if (!file) return fail(file.error());
  if (auto written = file->write_all(text); !written) return written;
  return file->close();
}

}  // namespace pelko

// A crashed recording's MP4 made whole again: its media data is remuxed with FFmpeg through the
// packet index the encoder kept beside it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ffmpeg/video_index.h"
#include "platform/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace pelko {

namespace {

std::string av_text(int code) {
  if (code < 0 && code > -4096) return os_error_text(-code);
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Where the media data of an MP4 lies: [begin, end) of the file.
struct MediaData {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// The top-level boxes from the start: an "ftyp" first, then the first "mdat" whose header is whole.
Result<MediaData> find_media_data(std::ifstream& in, std::uint64_t file_size) {
  std::uint64_t at = 0;
  bool first = true;
  while (at + 8 <= file_size) {
    unsigned char box[16];
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(box), 8)) break;
    std::uint64_t size = be32(box);
    std::string type(reinterpret_cast<char*>(box + 4), 4);
    std::uint64_t header = 8;
    if (first && type != "ftyp") return fail("the video is no MP4 file");
    first = false;
    if (size == 1) {
      if (at + 16 > file_size || !in.read(reinterpret_cast<char*>(box + 8), 8)) break;
      size = std::uint64_t{be32(box + 8)} << 32 | be32(box + 12);
      header = 16;
    }
    // An unfinished file's media data runs to its end.
    if (size == 0) size = file_size - at;
    if (size < header) return fail("the video's boxes are damaged");
    if (type == "mdat") return MediaData{at + header, std::min(at + size, file_size)};
    at += size;
  }
  return fail("the video has no media data");
}

// The encoder's parameter sets (start-code separated, or already an avcC record) as an avcC
// record, which MP4 needs beside length-prefixed samples.
Result<std::string> avcc_record(const std::string& sets) {
  if (sets.empty()) return fail("the packet index has no parameter sets");
  if (static_cast<unsigned char>(sets[0]) == 1) return sets;
  std::vector<std::string> sps, pps;
  std::size_t at = 0;
  auto next_start = [&](std::size_t from) {
    for (std::size_t i = from; i + 3 <= sets.size(); ++i) {
      if (sets[i] == 0 && sets[i + 1] == 0 && sets[i + 2] == 1) return i;
    }
    return sets.size();
  };
  at = next_start(0);
  while (at < sets.size()) {
    std::size_t begin = at + 3;
    std::size_t end = next_start(begin);
    std::size_t unit_end = end;
    // The zero of a four-byte start code belongs to the next one.
    while (unit_end > begin && sets[unit_end - 1] == 0) --unit_end;
    if (unit_end > begin) {
      std::string unit = sets.substr(begin, unit_end - begin);
      int type = unit[0] & 0x1F;
      if (type == 7) sps.push_back(unit);
      if (type == 8) pps.push_back(unit);
    }
    at = end;
  }
  if (sps.empty() || pps.empty() || sps[0].size() < 4) return fail("the packet index has no parameter sets");
  std::string out;
  out += '\x01';
  out += sps[0].substr(1, 3);
  out += '\xFF';  // four-byte lengths
  out += static_cast<char>(0xE0 | sps.size());
  auto put_unit = [&](const std::string& unit) {
    out += static_cast<char>(unit.size() >> 8);
    out += static_cast<char>(unit.size() & 0xFF);
    out += unit;
  };
  for (const auto& unit : sps) put_unit(unit);
  out += static_cast<char>(pps.size());
  for (const auto& unit : pps) put_unit(unit);
  return out;
}

// The libraries' progress notes would fill the program's standard error.
void quiet_libraries() {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
}

struct OutputFree {
  void operator()(AVFormatContext* format) const {
    if (format->pb != nullptr) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

}  // namespace

Result<VideoFacts> rebuild_video(const std::filesystem::path& video, const std::filesystem::path& index,
                                 const std::filesystem::path& output) {
  quiet_libraries();
  std::string index_bytes;
  {
    std::ifstream in(index, std::ios::binary);
    if (!in) return fail("the packet index cannot be read");
    index_bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  video_index::Header header;
  std::size_t records_at = 0;
  if (!video_index::read_header(index_bytes, header, records_at) || header.time_base_num <= 0 ||
      header.time_base_den <= 0 || header.width < 2 || header.height < 2) {
    return fail("the packet index is damaged");
  }
  auto avcc = avcc_record(header.parameter_sets);
  if (!avcc) return fail(avcc.error());

  std::error_code error;
  std::uint64_t file_size = std::filesystem::file_size(video, error);
  if (error) return fail(os_error_text(error.value()));
  std::ifstream in(video, std::ios::binary);
  if (!in) return fail("the video cannot be read");
  auto media = find_media_data(in, file_size);
  if (!media) return fail(media.error());

  // The packets the file holds whole, from the first key frame on.
  std::vector<video_index::Record> packets;
  for (std::size_t at = records_at; at + video_index::kRecordBytes <= index_bytes.size();
       at += video_index::kRecordBytes) {
    auto record = video_index::read_record(index_bytes, at);
    if (record.offset < media->begin || record.offset + record.size > media->end || record.size == 0) break;
    if (packets.empty() && (record.flags & video_index::kKeyFlag) == 0) continue;
    packets.push_back(record);
  }
  if (packets.empty()) return fail("the video holds no whole frame");

  AVFormatContext* raw = nullptr;
  std::string out_path = output.string();
  if (int made = avformat_alloc_output_context2(&raw, nullptr, "mp4", out_path.c_str()); made < 0) {
    return fail(av_text(made));
  }
  std::unique_ptr<AVFormatContext, OutputFree> out(raw);
  AVStream* stream = avformat_new_stream(out.get(), nullptr);
  if (stream == nullptr) return fail("cannot add the video stream");
  AVCodecParameters* par = stream->codecpar;
  par->codec_type = AVMEDIA_TYPE_VIDEO;
  par->codec_id = AV_CODEC_ID_H264;
  par->width = static_cast<int>(header.width);
  par->height = static_cast<int>(header.height);
  par->sample_aspect_ratio = {1, 1};
  // As the encoder labels its frames.
  par->color_range = AVCOL_RANGE_MPEG;
  par->color_primaries = AVCOL_PRI_BT709;
  par->color_trc = AVCOL_TRC_BT709;
  par->color_space = AVCOL_SPC_BT709;
  par->extradata = static_cast<std::uint8_t*>(av_mallocz(avcc->size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (par->extradata == nullptr) return fail("cannot allocate the parameter sets");
  std::memcpy(par->extradata, avcc->data(), avcc->size());
  par->extradata_size = static_cast<int>(avcc->size());
  AVRational source_base{header.time_base_num, header.time_base_den};
  stream->time_base = source_base;
  stream->avg_frame_rate = {static_cast<int>(header.fps), 1};
  stream->sample_aspect_ratio = {1, 1};

  if (int opened = avio_open(&out->pb, out_path.c_str(), AVIO_FLAG_WRITE); opened < 0) return fail(av_text(opened));
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  int written = avformat_write_header(out.get(), &options);
  av_dict_free(&options);
  if (written < 0) return fail(av_text(written));

  AVPacket* packet = av_packet_alloc();
  if (packet == nullptr) return fail("cannot allocate a packet");
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet_owner(packet, [](AVPacket* p) { av_packet_free(&p); });
  std::int64_t first_pts = packets.front().pts;
  std::int64_t end_pts = first_pts;
  for (const auto& record : packets) {
    if (int made = av_new_packet(packet, static_cast<int>(record.size)); made < 0) return fail(av_text(made));
    in.seekg(static_cast<std::streamoff>(record.offset));
    if (!in.read(reinterpret_cast<char*>(packet->data), record.size)) return fail("the video cannot be read");
    packet->pts = record.pts;
    packet->dts = record.dts;
    packet->duration = record.duration;
    packet->flags = (record.flags & video_index::kKeyFlag) != 0 ? AV_PKT_FLAG_KEY : 0;
    packet->stream_index = stream->index;
    end_pts = std::max(end_pts, record.pts + record.duration);
    av_packet_rescale_ts(packet, source_base, stream->time_base);
    int sent = av_write_frame(out.get(), packet);
    av_packet_unref(packet);
    if (sent < 0) return fail(av_text(sent));
  }
  if (int trailer = av_write_trailer(out.get()); trailer < 0) return fail(av_text(trailer));
  if (int closed = avio_closep(&out->pb); closed < 0) return fail(av_text(closed));

  VideoFacts facts;
  facts.width = header.width;
  facts.height = header.height;
  facts.fps = header.fps;
  facts.frames = packets.size();
  facts.duration_ms = static_cast<double>(end_pts - first_pts) * 1000.0 * source_base.num / source_base.den;
  return facts;
}

Result<VideoFacts> read_video_facts(const std::filesystem::path& video) {
  quiet_libraries();
  AVFormatContext* format = nullptr;
  std::string path = video.string();
  if (int opened = avformat_open_input(&format, path.c_str(), nullptr, nullptr); opened < 0) {
    return fail(av_text(opened));
  }
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(
      format, [](AVFormatContext* f) { avformat_close_input(&f); });
  if (int found = avformat_find_stream_info(format, nullptr); found < 0) return fail(av_text(found));
  int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return fail("the video has no video stream");
  AVStream* stream = format->streams[index];
  if (stream->codecpar->width <= 0 || stream->codecpar->height <= 0) return fail("the video has no frame size");
  VideoFacts facts;
  facts.width = static_cast<std::uint32_t>(stream->codecpar->width);
  facts.height = static_cast<std::uint32_t>(stream->codecpar->height);
  if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
    facts.fps = static_cast<std::uint32_t>(std::lround(av_q2d(stream->avg_frame_rate)));
  }
  facts.frames = stream->nb_frames > 0 ? static_cast<std::uint64_t>(stream->nb_frames) : 0;
  if (stream->duration > 0) {
    facts.duration_ms = static_cast<double>(stream->duration) * 1000.0 * av_q2d(stream->time_base);
  } else if (format->duration > 0) {
    facts.duration_ms = static_cast<double>(format->duration) / 1000.0;
  }
  return facts;
}

}  // namespace pelko

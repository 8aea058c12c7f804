// H.264 in MP4 with FFmpeg: h264_vaapi when a render device opens, else libx264. Frames are
// converted to YUV on a converter thread and encoded and written on the encoder's own thread, so
// that the sender (the capture) only hands its pictures over.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ffmpeg/bgra_to_i420.h"
#include "platform/ffmpeg/video_index.h"
#include "platform/files.h"
#include "platform/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace pelko {

namespace {

// The usual video clock; frames arrive with nanosecond times.
constexpr AVRational kTimeBase{1, 90000};
constexpr AVRational kNanoseconds{1, 1000000000};
// Pictures waiting for the converter, held by the sender until converted; a sender waits while
// the queue is full. Two frames' time: the converter takes about 1 ms a 1080p frame.
constexpr std::size_t kPictureLimit = 2;
// Converted frames waiting for the encoder thread; the converter waits while the queue is full.
constexpr std::size_t kQueueLimit = 8;
// Slices of a frame encoded at once by libx264. Its own choice, one per core, costs a tenth more
// CPU per frame on eight cores than four do (every slice starts its prediction afresh and every
// thread is woken for every frame), and four keep up with 1080p60 as well as eight do.
constexpr unsigned kX264Threads = 4;
// How often what was encoded reaches the file and its packet index: what a crash can cost.
constexpr auto kIndexPeriod = std::chrono::milliseconds(500);

std::string av_error_text(int code) {
  // FFmpeg's codes for system errors are the negated errno.
  if (code < 0 && code > -4096) return os_error_text(-code);
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct CodecFree {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;

struct BufferFree {
  void operator()(AVBufferRef* buffer) const { av_buffer_unref(&buffer); }
};
using BufferPtr = std::unique_ptr<AVBufferRef, BufferFree>;

void configure_common(AVCodecContext& codec, const VideoEncoderSettings& settings, bool global_header) {
  codec.width = static_cast<int>(settings.width);
  codec.height = static_cast<int>(settings.height);
  codec.time_base = kTimeBase;
  codec.framerate = {static_cast<int>(settings.fps), 1};
  codec.sample_aspect_ratio = {1, 1};
  codec.bit_rate = static_cast<std::int64_t>(settings.bitrate);
  // A key frame every half second: a click on the studio's timeline seeks from the key frame
  // before it, and at two seconds that decode made clicks take 150-230 ms (at half a second 85-125).
  // Busy pictures keep their size and quality at the same bit rate; still screens stay far below it.
  codec.gop_size = static_cast<int>(std::max<std::uint32_t>(settings.fps / 2, 1));
  codec.max_b_frames = 0;
  codec.colorspace = AVCOL_SPC_BT709;
  codec.color_primaries = AVCOL_PRI_BT709;
  codec.color_trc = AVCOL_TRC_BT709;
  codec.color_range = AVCOL_RANGE_MPEG;
  if (global_header) codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
}

// The GPU's encoder on the first render node that takes it; nullptr when none does.
struct HardwareCodec {
  CodecPtr codec;
  BufferPtr frames;
};

std::optional<HardwareCodec> open_vaapi(const VideoEncoderSettings& settings, bool global_header) {
  const AVCodec* encoder = avcodec_find_encoder_by_name("h264_vaapi");
  if (encoder == nullptr) return std::nullopt;
  for (int node = 128; node < 136; ++node) {
    std::string path = "/dev/dri/renderD" + std::to_string(node);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;
    AVBufferRef* raw_device = nullptr;
    if (av_hwdevice_ctx_create(&raw_device, AV_HWDEVICE_TYPE_VAAPI, path.c_str(), nullptr, 0) < 0) continue;
    BufferPtr device(raw_device);
    BufferPtr frames(av_hwframe_ctx_alloc(device.get()));
    if (!frames) continue;
    auto* context = reinterpret_cast<AVHWFramesContext*>(frames->data);
    context->format = AV_PIX_FMT_VAAPI;
    context->sw_format = AV_PIX_FMT_NV12;
    context->width = static_cast<int>(settings.width);
    context->height = static_cast<int>(settings.height);
    context->initial_pool_size = static_cast<int>(kQueueLimit) + 8;
    if (av_hwframe_ctx_init(frames.get()) < 0) continue;
    CodecPtr codec(avcodec_alloc_context3(encoder));
    if (!codec) continue;
    configure_common(*codec, settings, global_header);
    codec->pix_fmt = AV_PIX_FMT_VAAPI;
    codec->hw_frames_ctx = av_buffer_ref(frames.get());
    if (avcodec_open2(codec.get(), encoder, nullptr) < 0) continue;
    return HardwareCodec{std::move(codec), std::move(frames)};
  }
  return std::nullopt;
}

Result<CodecPtr> open_x264(const VideoEncoderSettings& settings, bool global_header) {
  const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
  if (encoder == nullptr) return fail("no H.264 encoder is available");
  CodecPtr codec(avcodec_alloc_context3(encoder));
  if (!codec) return fail("cannot allocate the H.264 encoder");
  configure_common(*codec, settings, global_header);
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  unsigned cores = std::thread::hardware_concurrency();
  codec->thread_count = static_cast<int>(cores == 0 ? kX264Threads : std::min(cores, kX264Threads));
  AVDictionary* options = nullptr;
  // Live capture: fast enough to keep up, and no look-ahead to flush at the stop.
  av_dict_set(&options, "preset", "superfast", 0);
  av_dict_set(&options, "tune", "zerolatency", 0);
  int opened = avcodec_open2(codec.get(), encoder, &options);
  av_dict_free(&options);
  if (opened < 0) return fail("cannot open the H.264 encoder: " + av_error_text(opened));
  return codec;
}

class FfmpegVideoEncoder final : public VideoEncoder {
 public:
  static Result<std::unique_ptr<VideoEncoder>> open(const VideoEncoderSettings& settings) {
    if (settings.width < 2 || settings.height < 2 || settings.width % 2 != 0 || settings.height % 2 != 0) {
      return fail("the frame size must be even and at least 2 × 2");
    }
    // The libraries' progress notes would fill the program's standard error.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    std::unique_ptr<FfmpegVideoEncoder> encoder(new FfmpegVideoEncoder(settings));
    if (auto opened = encoder->open_file(); !opened) return fail(opened.error());
    try {
      encoder->thread_ = std::thread([raw = encoder.get()] { raw->run(); });
      encoder->converter_ = std::thread([raw = encoder.get()] { raw->convert_frames(); });
    } catch (const std::system_error& error) {
      return fail("cannot start the encoder thread: " + os_error_text(error.code().value()));
    }
    return std::unique_ptr<VideoEncoder>(std::move(encoder));
  }

  ~FfmpegVideoEncoder() override {
    if (thread_.joinable() || converter_.joinable()) (void)finish();
    sws_freeContext(scaler_);
    av_packet_free(&packet_);
    codec_.reset();
    if (format_ != nullptr) {
      if (format_->pb != nullptr) avio_closep(&format_->pb);
      avformat_free_context(format_);
    }
  }

  Status send(const BgraFrame& image, std::chrono::nanoseconds time) override {
    if (image.width != settings_.width || image.height != settings_.height) {
      return fail("a frame of " + std::to_string(image.width) + " × " + std::to_string(image.height) +
                  " does not fit the encoder's " + std::to_string(settings_.width) + " × " +
                  std::to_string(settings_.height));
    }
    std::int64_t pts = av_rescale_q(time.count(), kNanoseconds, kTimeBase);
    pts = std::max(pts, last_pts_ + 1);
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [&] { return pictures_.size() < kPictureLimit || error_ || thread_done_; });
      if (error_ || thread_done_) {
        lock.unlock();
        join_threads();
        return fail(error_.value_or("the encoder has finished"));
      }
    }
    // Only the sending thread adds pictures, so the room waited for is still there.
    Picture picture{image.hold ? image : held_copy(image), pts};
    last_pts_ = pts;
    {
      std::lock_guard lock(mutex_);
      pictures_.push_back(std::move(picture));
    }
    convert_work_.notify_one();
    return {};
  }

  Status finish() override {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    convert_work_.notify_one();
    join_threads();
    std::lock_guard lock(mutex_);
    if (error_) return fail(*error_);
    return {};
  }

 private:
  // A picture to convert, with its time in the stream.
  struct Picture {
    BgraFrame image;
    std::int64_t pts = 0;
  };
  explicit FfmpegVideoEncoder(const VideoEncoderSettings& settings) : settings_(settings) {}

  void join_threads() {
    if (converter_.joinable()) converter_.join();
    if (thread_.joinable()) thread_.join();
  }

  // On the sending thread: the pixels in a buffer of the encoder's own, reused once converted.
  BgraFrame held_copy(const BgraFrame& image) {
    std::size_t row = std::size_t{image.width} * 4;
    PixelBuffers::Lent copy = copies_.take(row * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
      std::memcpy(copy.data + y * row, image.pixels + y * image.stride, row);
    }
    return {copy.data, image.width, image.height, row, std::move(copy.hold)};
  }

  // The converter thread: pictures in queue order to YUV frames for the encoder thread, each
  // picture let go as soon as it is converted.
  void convert_frames() {
    while (true) {
      Picture picture;
      FramePtr frame;
      {
        std::unique_lock lock(mutex_);
        convert_work_.wait(lock, [&] { return !pictures_.empty() || ending_ || error_ || thread_done_; });
        if (pictures_.empty() || error_ || thread_done_) break;
        picture = std::move(pictures_.front());
        pictures_.pop_front();
        if (!spare_.empty()) {
          frame = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      room_.notify_one();
      Status converted = convert(picture, frame);
      picture.image.hold.reset();
      {
        std::unique_lock lock(mutex_);
        if (!converted) {
          error_ = converted.error();
          break;
        }
        converted_room_.wait(lock, [&] { return queue_.size() < kQueueLimit || thread_done_; });
        if (thread_done_) break;
        queue_.push_back(std::move(frame));
      }
      encode_work_.notify_one();
    }
    {
      std::lock_guard lock(mutex_);
      converter_done_ = true;
      // What is still queued is never converted: its senders may reuse the pixels.
      pictures_.clear();
    }
    encode_work_.notify_one();
    room_.notify_all();
  }

  Status convert(const Picture& picture, FramePtr& frame) {
    if (!frame) {
      frame.reset(av_frame_alloc());
      if (!frame) return fail("cannot allocate a frame");
      frame->format = software_format_;
      frame->width = static_cast<int>(settings_.width);
      frame->height = static_cast<int>(settings_.height);
      if (int got = av_frame_get_buffer(frame.get(), 0); got < 0) return fail(av_error_text(got));
    }
    // The encoder may still hold the frame's buffers from its last use.
    if (int writable = av_frame_make_writable(frame.get()); writable < 0) return fail(av_error_text(writable));
    const BgraFrame& image = picture.image;
    if (scaler_ == nullptr) {
      bgra_to_i420(image.pixels, image.stride, image.width, image.height, frame->data, frame->linesize);
    } else {
      const std::uint8_t* source[1] = {image.pixels};
      const int source_stride[1] = {static_cast<int>(image.stride)};
      sws_scale(scaler_, source, source_stride, 0, static_cast<int>(image.height), frame->data, frame->linesize);
    }
    frame->pts = picture.pts;
    frame->color_range = AVCOL_RANGE_MPEG;
    frame->colorspace = AVCOL_SPC_BT709;
    return {};
  }

  Status open_file() {
    std::string path = settings_.output.string();
    if (int made = avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str()); made < 0) {
      return fail(av_error_text(made));
    }
    bool global_header = (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    if (auto hardware = open_vaapi(settings_, global_header)) {
      codec_ = std::move(hardware->codec);
      hardware_frames_ = std::move(hardware->frames);
      software_format_ = AV_PIX_FMT_NV12;
    } else {
      auto software = open_x264(settings_, global_header);
      if (!software) return fail(software.error());
      codec_ = std::move(*software);
      software_format_ = AV_PIX_FMT_YUV420P;
    }

    stream_ = avformat_new_stream(format_, nullptr);
    if (stream_ == nullptr) return fail("cannot add the video stream");
    if (int copied = avcodec_parameters_from_context(stream_->codecpar, codec_.get()); copied < 0) {
      return fail(av_error_text(copied));
    }
    stream_->time_base = kTimeBase;
    stream_->avg_frame_rate = codec_->framerate;
    stream_->sample_aspect_ratio = {1, 1};

    if (int opened = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE); opened < 0) {
      return fail(av_error_text(opened));
    }
    AVDictionary* options = nullptr;
    // The index goes to the front once the file is complete, so that players can start at once.
    av_dict_set(&options, "movflags", "+faststart", 0);
    int written = avformat_write_header(format_, &options);
    av_dict_free(&options);
    if (written < 0) return fail(av_error_text(written));

    // The GPU's NV12 through swscale; the software encoder's planar YUV by bgra_to_i420, at half
    // swscale's cost.
    if (software_format_ != AV_PIX_FMT_YUV420P) {
      scaler_ = sws_getContext(static_cast<int>(settings_.width), static_cast<int>(settings_.height), AV_PIX_FMT_BGR0,
                               static_cast<int>(settings_.width), static_cast<int>(settings_.height), software_format_,
                               SWS_POINT, nullptr, nullptr, nullptr);
      if (scaler_ == nullptr) return fail("cannot convert BGRA frames");
      // Full-range RGB in, limited-range BT.709 out, as the stream says.
      sws_setColorspaceDetails(scaler_, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709), 0,
                               0, 1 << 16, 1 << 16);
    }
    packet_ = av_packet_alloc();
    if (packet_ == nullptr) return fail("cannot allocate a packet");
    return open_index();
  }

  Status open_index() {
    if (settings_.index.empty()) return {};
    auto file = OutputFile::create(settings_.index, OutputFile::Create::replace_regular, 0644);
    if (!file) return fail("cannot create the packet index: " + file.error());
    video_index::Header header;
    header.width = settings_.width;
    header.height = settings_.height;
    header.fps = settings_.fps;
    header.time_base_num = stream_->time_base.num;
    header.time_base_den = stream_->time_base.den;
    header.parameter_sets.assign(reinterpret_cast<const char*>(codec_->extradata),
                                 static_cast<std::size_t>(std::max(codec_->extradata_size, 0)));
    if (auto written = file->write_all(video_index::header_bytes(header)); !written) {
      return fail("cannot write the packet index: " + written.error());
    }
    index_ = std::move(*file);
    // The first frame goes out at once: a take killed in its first moments keeps its picture.
    index_due_ = std::chrono::steady_clock::now();
    return {};
  }

  // The file's buffered bytes go out first, so that the index never names bytes the file lacks.
  // A failing index is given up, not the recording: it only matters after a crash.
  void flush_index() {
    if (!index_ || pending_records_.empty()) return;
    avio_flush(format_->pb);
    if (!index_->write_all(pending_records_)) index_.reset();
    pending_records_.clear();
  }

  void note_packet(std::int64_t offset, std::int64_t end) {
    if (!index_ || offset < 0 || end < offset) return;
    video_index::append_record(pending_records_,
                               {static_cast<std::uint64_t>(offset), static_cast<std::uint32_t>(end - offset),
                                (packet_->flags & AV_PKT_FLAG_KEY) != 0 ? video_index::kKeyFlag : 0u, packet_->pts,
                                packet_->dts, packet_->duration});
    if (auto now = std::chrono::steady_clock::now(); now >= index_due_) {
      flush_index();
      index_due_ = now + kIndexPeriod;
    }
  }

  // The encoder thread: frames in queue order, then the flush, the index and the file's close.
  void run() {
    Status result;
    while (true) {
      FramePtr frame;
      {
        std::unique_lock lock(mutex_);
        encode_work_.wait(lock, [&] { return !queue_.empty() || converter_done_; });
        if (queue_.empty()) {
          // A frame the converter could not make fails the stream as the encoder's own would.
          if (error_) result = fail(*error_);
          break;
        }
        frame = std::move(queue_.front());
        queue_.pop_front();
      }
      converted_room_.notify_one();
      result = encode(frame.get());
      {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(frame));
      }
      if (!result) break;
    }
    if (result) result = encode(nullptr);
    flush_index();
    // Even after a failure the file gets its index, so that what was written can be played.
    int trailer = av_write_trailer(format_);
    if (result && trailer < 0) result = fail(av_error_text(trailer));
    int closed = avio_closep(&format_->pb);
    if (result && closed < 0) result = fail(av_error_text(closed));
    // A finished file has its own index; after a failure the packet index is kept for a rebuild.
    if (index_ && result) {
      index_.reset();
      std::error_code ignored;
      std::filesystem::remove(settings_.index, ignored);
    }

    {
      std::lock_guard lock(mutex_);
      if (!result) error_ = result.error();
      thread_done_ = true;
    }
    room_.notify_all();
    convert_work_.notify_all();
    converted_room_.notify_all();
  }

  Status encode(AVFrame* frame) {
    FramePtr uploaded;
    if (frame != nullptr && hardware_frames_) {
      uploaded.reset(av_frame_alloc());
      if (!uploaded) return fail("cannot allocate a frame");
      if (int got = av_hwframe_get_buffer(hardware_frames_.get(), uploaded.get(), 0); got < 0) {
        return fail(av_error_text(got));
      }
      if (int copied = av_hwframe_transfer_data(uploaded.get(), frame, 0); copied < 0)
        return fail(av_error_text(copied));
      uploaded->pts = frame->pts;
      frame = uploaded.get();
    }
    if (int sent = avcodec_send_frame(codec_.get(), frame); sent < 0) return fail(av_error_text(sent));
    while (true) {
      int received = avcodec_receive_packet(codec_.get(), packet_);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return {};
      if (received < 0) return fail(av_error_text(received));
      // The last frame lasts one nominal frame time.
      if (packet_->duration <= 0) packet_->duration = kTimeBase.den / std::max<std::uint32_t>(settings_.fps, 1);
      av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      // One stream needs no interleaving, and written at once the packet's place is known.
      std::int64_t offset = avio_tell(format_->pb);
      int written = av_write_frame(format_, packet_);
      if (written >= 0) note_packet(offset, avio_tell(format_->pb));
      av_packet_unref(packet_);
      if (written < 0) return fail(av_error_text(written));
    }
  }

  VideoEncoderSettings settings_;
  AVFormatContext* format_ = nullptr;
  CodecPtr codec_;
  BufferPtr hardware_frames_;
  AVPixelFormat software_format_ = AV_PIX_FMT_YUV420P;
  AVStream* stream_ = nullptr;
  SwsContext* scaler_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::int64_t last_pts_ = -1;
  std::optional<OutputFile> index_;
  std::string pending_records_;
  std::chrono::steady_clock::time_point index_due_;

  PixelBuffers copies_;  // the sending thread's

  std::mutex mutex_;
  std::condition_variable convert_work_;    // a picture to convert, or the end
  std::condition_variable room_;            // room for a picture
  std::condition_variable encode_work_;     // a frame to encode, or the converter's end
  std::condition_variable converted_room_;  // room for a frame
  std::deque<Picture> pictures_;
  std::deque<FramePtr> queue_;
  std::vector<FramePtr> spare_;
  bool ending_ = false;
  bool converter_done_ = false;
  bool thread_done_ = false;
  std::optional<std::string> error_;
  std::thread thread_;     // encodes and writes
  std::thread converter_;  // converts
};

}  // namespace

Result<std::unique_ptr<VideoEncoder>> open_video_encoder(const VideoEncoderSettings& settings) {
  return FfmpegVideoEncoder::open(settings);
}

}  // namespace pelko

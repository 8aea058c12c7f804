#include "platform/pulse/pulse_stream.h"

#include <algorithm>

namespace pelko::pulse {
namespace {

// Small fragments: what is still buffered in the server when the stream is destroyed is lost.
constexpr pa_usec_t kFragmentUsec = 10'000;

}  // namespace

RecordStream::RecordStream(std::shared_ptr<Connection> connection, const pa_sample_spec& spec,
                           AudioDataCallback on_data, AudioErrorCallback on_error)
    : connection_(std::move(connection)),
      frame_bytes_(pa_frame_size(&spec)),
      on_data_(std::move(on_data)),
      on_error_(std::move(on_error)) {}

Result<std::unique_ptr<InputStream>> RecordStream::open(std::shared_ptr<Connection> connection,
                                                        const std::string& source, const pa_sample_spec& spec,
                                                        const pa_channel_map* channel_map, AudioDataCallback on_data,
                                                        AudioErrorCallback on_error) {
  if (!pa_sample_spec_valid(&spec)) return fail("Invalid sample format for the stream");
  std::unique_ptr<RecordStream> self(
      new RecordStream(std::move(connection), spec, std::move(on_data), std::move(on_error)));
  Connection::Lock lock(*self->connection_);
  self->stream_ = pa_stream_new(self->connection_->context(), "Pelko capture", &spec, channel_map);
  if (self->stream_ == nullptr) return fail(self->connection_->error_text());
  pa_stream_set_state_callback(
      self->stream_, [](pa_stream*, void* userdata) { static_cast<RecordStream*>(userdata)->on_state(); }, self.get());
  pa_stream_set_read_callback(
      self->stream_,
      [](pa_stream*, std::size_t, void* userdata) { static_cast<RecordStream*>(userdata)->on_readable(); }, self.get());

  pa_buffer_attr attributes;
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = static_cast<std::uint32_t>(-1);
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq = static_cast<std::uint32_t>(-1);
  attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUsec, &spec));
  auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_record(self->stream_, source.c_str(), &attributes, flags) < 0) {
    return fail(self->connection_->error_text());
  }
  for (;;) {
    pa_stream_state_t state = pa_stream_get_state(self->stream_);
    if (state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(state)) return fail(self->connection_->error_text());
    self->connection_->wait();
  }
  self->ready_ = true;
  return std::unique_ptr<InputStream>(std::move(self));
}

RecordStream::~RecordStream() {
  if (stream_ == nullptr) return;
  // Under the lock no callback is running; with the callbacks cleared none will run again.
  Connection::Lock lock(*connection_);
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
}

Status RecordStream::play() {
  Connection::Lock lock(*connection_);
  struct Outcome {
    Connection* connection;
    int success = 0;
  } outcome{connection_.get()};
  pa_operation* operation = pa_stream_cork(
      stream_, 0,
      [](pa_stream*, int success, void* userdata) {
        auto* result = static_cast<Outcome*>(userdata);
        result->success = success;
        result->connection->signal();
      },
      &outcome);
  if (operation == nullptr) return fail(connection_->error_text());
  connection_->wait_for(operation);
  if (!outcome.success) return fail(connection_->error_text());
  return {};
}

void RecordStream::on_state() {
  connection_->signal();
  pa_stream_state_t state = pa_stream_get_state(stream_);
  if (ready_ && !failed_ && !PA_STREAM_IS_GOOD(state)) {
    failed_ = true;
    try {
      on_error_(state == PA_STREAM_TERMINATED ? std::string("The sound server ended the stream")
                                              : connection_->error_text());
    } catch (...) {
    }
  }
}

void RecordStream::on_readable() {
  while (pa_stream_readable_size(stream_) > 0) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (pa_stream_peek(stream_, &data, &size) < 0) {
      try {
        on_error_(connection_->error_text());
      } catch (...) {
      }
      return;
    }
    if (size == 0) return;
    // A hole (no data for a stretch) has nothing to deliver. Nothing may unwind into the
    // library's C frames: a buffer whose callback fails is dropped.
    try {
      if (data != nullptr) deliver(static_cast<const std::byte*>(data), size);
    } catch (...) {
    }
    pa_stream_drop(stream_);
  }
}

void RecordStream::deliver(const std::byte* bytes, std::size_t size) {
  if (!partial_frame_.empty()) {
    std::size_t missing = std::min(frame_bytes_ - partial_frame_.size(), size);
    partial_frame_.insert(partial_frame_.end(), bytes, bytes + missing);
    bytes += missing;
    size -= missing;
    if (partial_frame_.size() < frame_bytes_) return;
    on_data_(partial_frame_);
    partial_frame_.clear();
  }
  std::size_t whole = size / frame_bytes_ * frame_bytes_;
  if (whole > 0) on_data_({bytes, whole});
  partial_frame_.assign(bytes + whole, bytes + size);
}

}  // namespace pelko::pulse

#include "platform/pulse/pulse_connection.h"

namespace pelko::pulse {

Result<std::shared_ptr<Connection>> Connection::open() {
  std::shared_ptr<Connection> connection(new Connection());
  connection->loop_ = pa_threaded_mainloop_new();
  if (connection->loop_ == nullptr) return fail("Could not create the sound main loop");
  connection->context_ = pa_context_new(pa_threaded_mainloop_get_api(connection->loop_), "Pelko");
  if (connection->context_ == nullptr) return fail("Could not create the sound context");

  Connection* self = connection.get();
  pa_context_set_state_callback(
      self->context_, [](pa_context*, void* userdata) { static_cast<Connection*>(userdata)->signal(); }, self);
  // Never start a sound server of our own: without one there are simply no devices.
  if (pa_context_connect(self->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return fail(self->error_text());
  }
  if (pa_threaded_mainloop_start(self->loop_) < 0) return fail("Could not start the sound main loop");
  self->running_ = true;

  Lock lock(*self);
  for (;;) {
    pa_context_state_t state = pa_context_get_state(self->context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) return fail(self->error_text());
    self->wait();
  }
  return connection;
}

Connection::~Connection() {
  // The loop's thread must be stopped from outside it, without the lock.
  if (running_) pa_threaded_mainloop_stop(loop_);
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
}

void Connection::wait_for(pa_operation* operation) {
  if (operation == nullptr) return;
  pa_operation_set_state_callback(
      operation, [](pa_operation*, void* userdata) { static_cast<Connection*>(userdata)->signal(); }, this);
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) wait();
  pa_operation_unref(operation);
}

}  // namespace pelko::pulse

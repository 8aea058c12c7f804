#include "framework/app.h"
#include "framework/command_table.h"
#include "recorder/recorder.h"

namespace pelko {

namespace {

Result<RecorderState*> recorder_state(App& app, const Invocation& call) {
  auto* state = app.states().try_get<RecorderState>();
  if (state == nullptr) return fail("state not managed for command `" + call.command + "`");
  return state;
}

}  // namespace

void add_recorder_commands(CommandTable& table) {
  table.add("start_recording", [](App& app, const Invocation& call) -> Result<json> {
    auto options = arg<RecordOptions>(call, "options");
    if (!options) return fail(options.error());
    auto state = recorder_state(app, call);
    if (!state) return fail(state.error());
    return start_recording(*options, **state, &app.excluded_windows());
  });
  auto with_state = [&table](const char* name, Result<json> (*command)(RecorderState&)) {
    table.add(name, [command](App& app, const Invocation& call) -> Result<json> {
      auto state = recorder_state(app, call);
      if (!state) return fail(state.error());
      return command(**state);
    });
  };
  with_state("stop_recording", stop_recording);
  with_state("pause_recording", pause_recording);
  with_state("resume_recording", resume_recording);
  with_state("cancel_recording", cancel_recording);
  with_state("is_paused", [](RecorderState& state) -> Result<json> { return is_paused(state); });
  with_state("is_recording", [](RecorderState& state) -> Result<json> { return is_recording(state); });
}

}  // namespace pelko

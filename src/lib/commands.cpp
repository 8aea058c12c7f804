#include "lib/commands.h"
#include "lib/export_engine.h"
#include "lib/export_sink.h"
#include "lib/files.h"
#include "lib/recordings.h"
#include "lib/window_commands.h"
#include "recorder/recorder.h"
#include "recorder/sources.h"
#include "thumbs/thumbnails.h"

namespace pelko {

const CommandTable& program_commands() {
  // Each area adds its own commands here as it is built.
  static const CommandTable table = [] {
    CommandTable t;
    add_window_commands(t);
    add_source_commands(t);
    add_recorder_commands(t);
    add_recording_commands(t);
    add_thumbnail_commands(t);
    add_export_commands(t);
    add_export_engine_commands(t);
    add_file_commands(t);
    return t;
  }();
  return table;
}

bool invoke_handler(App& app, Invocation& call) { return program_commands().invoke(app, call); }

}  // namespace pelko

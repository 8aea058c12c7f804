#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/command_table.h"

namespace pelko {

// show_studio, show_launcher, hide_launcher, brand_window, exclude_window_from_capture,
// quit_app, open_url.
void add_window_commands(CommandTable& table);

// The handlers installed at start-up.
Status setup(App& app);
void on_window_event(App& app, const std::string& label, WindowEvent& event);
void on_second_instance(App& app, const std::vector<std::string>& arguments, const std::string& working_directory);

// How long the program waits, at most, for the pages to write what they have not saved yet.
inline constexpr std::chrono::milliseconds kSaveBeforeExitWait{2000};

// Ends the program with exit code 0 once the pages have saved (quit_app, a closed studio, an end
// signal); false when the loop cannot end. Main thread.
bool end_program(App& app);

// Shared by the commands and the handlers.
void set_app_icon(App& app, const std::string& label);
Status exclude_from_capture(App& app, const std::string& label);
bool is_allowed_url(const std::string& url);

}  // namespace pelko

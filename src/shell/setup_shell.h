#pragma once

// The application's setup step: it turns the display title and the panel address into the
// running shell, with its main window, once the event loop is ready.

#include "framework/application.h"

#include <expected>
#include <string>

namespace shell {

// Main thread, once, before any window of the shell exists. It may hold the thread for the
// shared sign-in start and for each `reg` run. The failure is the main window's build error.
std::expected<void, std::string> setup_shell(
    framework::AppHandle app, std::string title, const std::string& panel_address);

} // namespace shell

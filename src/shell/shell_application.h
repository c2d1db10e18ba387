#pragma once

// The framework's application as the shell makes it: the application context, the command
// dispatcher and the setup step, and nothing more.

#include "framework/application.h"

#include <expected>
#include <string>

namespace shell {

// Main thread, like the build that follows. The framework's builder with the shell's dispatcher,
// setup step and trust, before it is given the context. `panel_address` is held by reference,
// as below.
framework::AppBuilder shell_app_builder(std::string title, const std::string& panel_address);

// Main thread (it becomes the application's main thread). Builds the context on a thread of
// its own and waits for it. `panel_address` is held by reference by the setup step, so it must
// outlive the application's event loop. The error is the framework's description.
std::expected<framework::Application, std::string> build_shell_application(
    std::string title, const std::string& panel_address);

} // namespace shell

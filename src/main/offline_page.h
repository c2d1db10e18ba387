#pragma once

// The shell's own page for a main window whose navigation failed, in place of the web engine's
// error page; it goes back to the panel address by itself.

#include "framework/window.h"

#include <string>

namespace shell {

// Any thread (the framework carries the work to the main thread). Attaches the page to the
// main window once; a failure to attach leaves the window without it.
void install_offline_page(framework::Window& main_window, std::string title, std::string retry_address);

} // namespace shell

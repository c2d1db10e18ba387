#pragma once

// The shell's own page for a main window whose navigation failed, in place of the web engine's
// error page; it goes back to the panel address by itself.

#include "framework/window.h"

#include <string>

namespace shell {

// Any thread (the framework carries the work to the main thread). Attaches the page to the
// main window once: from then on every failed top-level navigation of the window, whatever its
// address, shows the page for `title` with its status and a retry of `retry_address`, except a
// navigation that another one cancelled, which changes nothing. The engine's own error page
// never shows. A failure to attach leaves the window without the page.
void install_offline_page(framework::Window& main_window, std::string title, std::string retry_address);

} // namespace shell

#pragma once

// The sign-out watch: a sign-out everywhere made in another of the maker's programs sends the
// main window back to the sign-in wall, noticed when the window gains focus and by a poller.

#include "framework/window.h"

#include <string>

namespace shell {

// Main thread, from the setup step. Registers the focus listener on the main window.
void register_signout_focus_listener(framework::Window main_window, std::string panel_address);

// The body of the poller thread; it ends by itself.
void shared_signin_poller(framework::Window main_window, std::string panel_address);

} // namespace shell

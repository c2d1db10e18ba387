#pragma once

// The sign-out watch: a sign-out everywhere made in any of the maker's programs (the sign-out
// marker has moved past the value this process last saw) sends the main window back to the
// sign-in wall. It is noticed when the window gains focus and by a poller every 1.5 seconds.

#include "framework/window.h"

#include <string>

namespace shell {

// Any thread (the poller's, or the main thread from the focus listener). On a new marker:
// clears the browsing data of the main window's web view and loads `panel_address` again.
// Whether to keep watching: false once the web view is gone, or when that load was refused.
bool check_signed_out_elsewhere(framework::Window& main_window, const std::string& panel_address);

// Any thread. The listener for the main window's events: gaining focus runs the check, every
// other event is ignored. It keeps its own window handle and copy of the address.
framework::WindowEventListener signout_focus_listener(
    framework::Window main_window, std::string panel_address);

// Main thread, from the setup step. Registers the focus listener on the main window; a failure
// to register leaves the window without it.
void register_signout_focus_listener(framework::Window main_window, std::string panel_address);

// The body of the poller thread: a check 1.5 seconds after it starts and every 1.5 seconds
// after that, until a check says to stop; then it ends by itself.
void poll_for_signout_elsewhere(framework::Window main_window, std::string panel_address);

} // namespace shell

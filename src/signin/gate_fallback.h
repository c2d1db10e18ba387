#pragma once

// The gate fallback: a main window that no gate command showed is shown by the shell itself,
// so that it never stays hidden for good.

#include "framework/window.h"

#include <chrono>
#include <string>
#include <string_view>

namespace shell {

// Counted from the end of the setup step, not from any page load.
inline constexpr std::chrono::seconds gate_fallback_delay { 30 };

// Any thread. The sign-in wall once more, told to skip the server and draw its offline wall
// with `title`, in whatever top-level document the main window holds.
std::string gate_fallback_script(std::string_view title);

// Any thread but the main thread (it waits for the main thread). Unless a gate command has
// been honoured, runs the fallback script in the main window and shows it. Failures (the
// window or the event loop gone) are ignored, and nothing is logged.
void run_gate_fallback(framework::Window& main_window);

// The body of the fallback thread, started once by the setup step: waits gate_fallback_delay,
// then runs the fallback. It ends by itself.
void gate_watchdog(framework::Window main_window);

} // namespace shell

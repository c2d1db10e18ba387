#pragma once

// The gate fallback: a main window that no gate command showed is shown by the shell itself,
// so that it never stays hidden for good.

#include "framework/window.h"

namespace shell {

// The body of the fallback thread, started once by the setup step; it ends by itself.
void gate_watchdog(framework::Window main_window);

} // namespace shell

#pragma once

// The gate commands: the sign-in wall in the main window's page asks through them for the hidden
// main window to be shown, once the page knows what the user may see.

#include "framework/command_call.h"

#include <atomic>

namespace shell {

// Any thread. Set by every honoured gate command and never cleared; the gate fallback reads it
// once to learn whether a page has shown the window already.
extern std::atomic<bool> GATE_REPORTED;

// Main thread. Both commands share one body: for the main window showing the application's own
// page they set GATE_REPORTED, show the calling window and answer null; any other caller gets
// "gate: not the application's own page" and nothing changes.
void kavel_gate_open(framework::CommandCall& call);
void kavel_gate_show(framework::CommandCall& call);

} // namespace shell

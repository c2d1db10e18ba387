#pragma once

// kavel_app_ready: lets the remote panel page learn whether it runs as the shell's main page.

#include "framework/command_call.h"

namespace shell {

// Main thread. Answers null for the application's own page, else
// "ready: not the application's own page". Nothing else happens.
void kavel_app_ready(framework::CommandCall& call);

} // namespace shell

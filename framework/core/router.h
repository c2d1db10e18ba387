#pragma once

// The framework's own services behind the "plugin:" command names. The tray service is not
// installed: its names, like every name the table of framework commands does
// not hold, are answered as not found.

#include "framework/command_call.h"

namespace framework::detail {

// Main thread. Answers `call` through its reply.
void handle_core_command(CommandCall& call);

} // namespace framework::detail

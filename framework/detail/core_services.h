#pragma once

// The framework's own services behind the "plugin:" command names. Only the event and the
// application services are installed; every other "plugin:" name is answered as not found.

#include "framework/command_call.h"

namespace framework::detail {

// Main thread. Answers `call` through its reply.
void handle_core_command(CommandCall& call);

} // namespace framework::detail

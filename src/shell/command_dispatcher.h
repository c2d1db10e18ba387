#pragma once

// The shell's one handler for the page's native commands. The framework has already checked
// the run's invoke key and the access rules when a call gets here.

#include "framework/command_call.h"

namespace shell {

// Main thread. True when the name is one of the shell's commands and the call has been
// answered, or a task that will answer it has been started; false hands the call back, and
// the framework answers "Command {name} not found". Never throws.
bool dispatch_app_command(framework::CommandCall& call) noexcept;

} // namespace shell

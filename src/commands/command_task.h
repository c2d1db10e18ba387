#pragma once

// Commands that run as tasks on the application's async runtime rather than inside the
// dispatcher.

#include "framework/command_call.h"

namespace shell {

using CommandBody = void (*)(framework::CommandCall& call);

// Main thread (the dispatcher). Moves the call into a task on the runtime's worker threads and
// runs `body` there with it; the body answers through the call's reply. An exception that
// escapes the body rejects the call with its text, since nothing may cross the pool's edge.
void spawn_command_task(framework::CommandCall& call, CommandBody body);

} // namespace shell

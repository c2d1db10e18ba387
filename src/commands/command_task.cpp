/*
 * Moves the whole call, reply included, into the task that runs its body.
 */
#include "src/commands/command_task.h"

#include <exception>

namespace shell {

void spawn_command_task(framework::CommandCall& call, CommandBody body)
{
    // Taken first, because the capture below moves `call` away.
    framework::AppHandle app = call.app;
    app.runtime().spawn([call = std::move(call), body]() mutable {
        try {
            body(call);
        } catch (const std::exception& error) {
            call.reply.reject(error.what());
        }
    });
}

} // namespace shell

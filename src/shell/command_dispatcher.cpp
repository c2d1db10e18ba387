#include "src/shell/command_dispatcher.h"

#include "src/shell/app_commands.h"

#include <exception>

namespace shell {

bool dispatch_app_command(framework::CommandCall& call) noexcept
{
    const AppCommand* command = find_app_command(call.name);
    if (!command)
        return false;
    try {
        command->body(call);
    } catch (const std::exception& error) {
        // No exception may cross into the framework's IPC code; the page hears the reason.
        call.reply.reject(error.what());
    }
    return true;
}

} // namespace shell

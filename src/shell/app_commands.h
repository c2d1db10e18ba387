#pragma once

// The shell's own native commands, one row each: the name that pages call and the body that
// answers it. The dispatcher knows no command but by this table, and a test holds the access
// rules' grant of application commands against it, so a command is added by its row and its grant.

#include "src/commands/command_task.h"

#include <span>
#include <string_view>

namespace shell {

struct AppCommand {
    // As pages send it.
    std::string_view name;
    // Runs the command now on the thread that delivered the call, or starts its task; either
    // way the call is answered exactly once.
    CommandBody body;
};

// Any thread. Every command of the shell, each name once.
std::span<const AppCommand> app_commands() noexcept;

// Any thread. The command whose name equals `name` byte for byte (case included, nothing
// trimmed), or nullptr. Never allocates.
const AppCommand* find_app_command(std::string_view name) noexcept;

} // namespace shell

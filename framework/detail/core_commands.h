#pragma once

// The command bodies of the framework's core services, by service and command name as the table
// of framework commands (config/framework_commands.h) names them. Every handler runs on the main
// thread and answers the call with its result.

#include "framework/command_call.h"

#include <span>
#include <string_view>

namespace framework::detail {

using CoreHandler = CommandResult (*)(CommandCall&);

struct CoreCommand {
    std::string_view service;
    std::string_view command;
    CoreHandler handler;
};

std::span<const CoreCommand> path_commands();
std::span<const CoreCommand> window_commands();
std::span<const CoreCommand> webview_commands();
std::span<const CoreCommand> image_commands();

} // namespace framework::detail

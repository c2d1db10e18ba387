#pragma once

// The command bodies of the framework's core services, by service and command name as the table
// of framework commands (framework/access/framework_commands.h) names them. Every handler runs on
// the main thread and answers the call with its result.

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

// The window named by the call's `label` argument, or the calling window when it has none. Every
// window holds exactly one web view, labelled as the window, so web-view commands use it too;
// `kind` ("window", "webview") words the failure for an unknown label.
std::expected<Window, std::string> labelled_or_calling_window(const CommandCall& call, std::string_view kind);

// Events between pages and the application, and what the application reports of itself.
std::span<const CoreCommand> event_commands();
std::span<const CoreCommand> app_commands();
std::span<const CoreCommand> path_commands();
std::span<const CoreCommand> window_commands();
std::span<const CoreCommand> webview_commands();
// The image service and the resources service that closes what it made.
std::span<const CoreCommand> image_commands();
// Menus and their items; see core/menu.h for the event a click sends.
std::span<const CoreCommand> menu_commands();

} // namespace framework::detail

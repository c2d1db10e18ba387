// The app service: what the application reports of itself to its pages.

#include "framework/core/commands.h"
#include "framework/detail/app_shared.h"

namespace framework::detail {

namespace {

CommandResult app_name(CommandCall& call)
{
    return product_name(call.app.shared()->context);
}

CommandResult app_version(CommandCall& call)
{
    return version(call.app.shared()->context);
}

CommandResult app_identifier(CommandCall& call)
{
    return identifier(call.app.shared()->context);
}

CommandResult app_framework_version(CommandCall&)
{
    return std::string(framework_version());
}

CommandResult app_bundle_type(CommandCall&)
{
    // The package type is not known to a program started from a build folder.
    return nullptr;
}

CommandResult app_supports_multiple_windows(CommandCall&)
{
    return true;
}

CommandResult app_listener(CommandCall&)
{
    // The application events these listeners are for do not occur on desktops.
    return nullptr;
}

constexpr CoreCommand commands[] = {
    { "app", "name", app_name },
    { "app", "version", app_version },
    { "app", "identifier", app_identifier },
    { "app", "framework_version", app_framework_version },
    { "app", "bundle_type", app_bundle_type },
    { "app", "supports_multiple_windows", app_supports_multiple_windows },
    { "app", "register_listener", app_listener },
    { "app", "remove_listener", app_listener },
};

} // namespace

std::span<const CoreCommand> app_commands()
{
    return commands;
}

} // namespace framework::detail

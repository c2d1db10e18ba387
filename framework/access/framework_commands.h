#pragma once

// The framework's core services and the names under which each answers page calls. This one
// table serves the services themselves, the permission manifests and the allow-list, so a
// command's name cannot differ between the place that answers it and the place that admits it.
//
// Static data: safe to read from any thread.

#include <span>
#include <string_view>

namespace framework::access {

// Whether the application's one grant admits the command. A withheld command is named in its
// service's manifest but no page may call it.
enum class CommandGrant { Granted, Withheld };

struct FrameworkCommand {
    std::string_view name;
    CommandGrant grant;
};

struct FrameworkService {
    // "window", as in the key "plugin:window|title" and the manifest "core:window".
    std::string_view name;
    std::span<const FrameworkCommand> commands;
};

// Every core service that has a permission manifest, in the order of their names.
std::span<const FrameworkService> framework_services();

} // namespace framework::access

#pragma once

// Starting a program found by name on the search path (or by its path), with an argument list
// and no shell between, so that no argument is ever read as a command line.

#include "platform/glib/owned.h"

#include <expected>
#include <gio/gio.h>
#include <string>
#include <vector>

namespace platform {

using ChildHandle = GObjectPtr<GSubprocess>;

// Any thread. The started child, or the system's text when it could not be started.
std::expected<ChildHandle, std::string> start_child(
    const std::vector<std::string>& argv, GSubprocessFlags flags);

} // namespace platform

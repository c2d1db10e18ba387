#pragma once

// Running a program to its end: started as child_start.h starts it, then waited for.

#include <expected>
#include <gio/gio.h>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// How a child ended: its exit code, or nullopt when a signal ended it.
using ChildEnd = std::optional<int>;

// Any thread; blocks until the child has ended, with no time limit. The wait iterates a
// private context of its own, so an event loop of the calling thread handles nothing
// meanwhile. The error is the system's text when the child could not be started or waited for.
std::expected<ChildEnd, std::string> run_child_to_end(
    const std::vector<std::string>& argv, GSubprocessFlags flags);

} // namespace platform

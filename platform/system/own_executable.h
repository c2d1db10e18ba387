#pragma once

// Where the running program's own file is, as the system reports it.

#include <expected>
#include <string>

namespace platform {

// Any thread. The absolute path of the running program's file; the system's text when it cannot
// be told.
std::expected<std::string, std::string> own_executable_path();

} // namespace platform

#pragma once

// The one page script that every window of the shell runs after its panel address: the desktop
// bridge, then the launcher guard. Each half keeps to a function scope of its own.

#include <string>

namespace shell {

// Any thread. Made once, then only read.
const std::string& bridge_and_guard_script();

} // namespace shell

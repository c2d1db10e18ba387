#pragma once

// The sign-in wall as the main window's pages run it.

#include <string_view>

namespace shell {

// Any thread. The built-in wall text with this build's web origin written in place of its
// placeholder, as a script string literal. Made once; the text lives for the process.
std::string_view signin_wall_script();

} // namespace shell

#pragma once

// The sign-in wall as the main window's pages run it.

#include <string>
#include <string_view>

namespace shell {

// Any thread. The built-in wall text with this build's web origin written in place of its
// placeholder, as a script string literal. Made once; the text lives for the process.
std::string_view signin_wall_script();

// Any thread. The main window's second start script, also run again by the gate fallback: the
// title the sign-in wall shows, then the sign-in wall itself.
std::string signin_wall_start_script(std::string_view title);

} // namespace shell

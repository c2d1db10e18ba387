#pragma once

// The desktop bridge and launcher guard as every page of the shell's windows runs it.

#include <string_view>

namespace shell {

// Any thread. The built-in script text with this build's maker's domain written in place of
// its placeholder, as a script string literal. Made once; the text lives for the process.
std::string_view bridge_and_guard_script();

} // namespace shell

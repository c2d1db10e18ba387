#pragma once

// The start scripts that the shell's windows run before a page's own scripts: page globals
// that hand the shell's values to a script text, then the text that reads them.

#include <initializer_list>
#include <string>
#include <string_view>

namespace shell {

// A page global set from a value of the shell's, such as the panel address.
struct PageGlobal {
    // The global's name on `window`, as in "__KV_PANEL_URL".
    std::string_view name;
    std::string_view value;
};

// Any thread. For each global in order, "window.", its name, "=", its value as a script string
// literal, ";" and a line feed; then `script` unchanged. Whatever a value holds, it cannot end
// its literal or its line, so the script text always begins on a line of its own.
std::string start_script(std::initializer_list<PageGlobal> globals, std::string_view script);

// Any thread. "window.", `name`, "=true;" or "=false;", with no line feed: a switch set ahead of
// a start script that is run once more.
std::string page_switch(std::string_view name, bool value);

} // namespace shell

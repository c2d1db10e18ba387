#pragma once

// The first text the main window runs at the start of every document, before the page's own
// scripts; the sign-in wall's, which runs second, is the sign-in side's own.

#include <string>
#include <string_view>

namespace shell {

// Any thread. The panel address and the boot language as page globals, then the desktop bridge
// and launcher guard. The guard reads the panel address, so it must come first.
std::string bridge_start_script(std::string_view panel_address, std::string_view boot_language);

} // namespace shell

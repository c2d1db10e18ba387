#pragma once

// The texts the main window runs at the start of every document, before the page's own scripts.

#include <string>
#include <string_view>

namespace shell {

// Any thread. The panel address and the boot language as page globals, then the desktop bridge
// and launcher guard. The guard reads the panel address, so it must come first.
std::string bridge_start_script(std::string_view panel_address, std::string_view boot_language);

// Any thread. The title the sign-in wall shows, then the sign-in wall itself.
std::string signin_wall_start_script(std::string_view title);

} // namespace shell

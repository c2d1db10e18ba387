#pragma once

// kavel_open_window: opens a further panel window of this program on an address of the panel
// host, or brings the open window of the requested label to the front.

#include "framework/command_call.h"
#include "framework/window.h"
#include "src/windows/window_size.h"

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Any thread. The one start script of a panel window: the built-in panel address (as the URL
// parser writes it back) as `window.__KV_PANEL_URL`, then the desktop bridge and launcher guard.
std::string panel_window_start_script(std::string_view builtin_panel_href);

struct PanelWindowRequest {
    std::string label; // already reduced by panel_window_label
    std::string address; // as the URL parser wrote it back
    std::optional<std::string> title;
    RequestedSize size;
};

// Any thread. A visible, framed, resizable window that takes the input focus, placed by the
// system, sized within the new-window range, titled "کاول" unless a title was given.
framework::WindowOptions panel_window_options(
    const PanelWindowRequest& request, std::string_view builtin_panel_href);

// Main thread. Starts the command as a task; it answers null, "kavel_open_window: no panel
// address", "kavel_open_window: bad address", "kavel_open_window: foreign host refused", or the
// framework's text when the window cannot be built.
void kavel_open_window(framework::CommandCall& call);

} // namespace shell

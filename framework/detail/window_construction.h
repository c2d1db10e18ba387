#pragma once

// Making a window and its web view, finding the window of a web view, and destroying every window
// at shutdown.

#include "framework/window.h"

#include <expected>
#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <string>
#include <webkit2/webkit2.h>

namespace framework::detail {

struct AppShared;
struct WindowShared;

// Main thread. Builds a window and its web view.
std::expected<Window, std::string> create_window_on_main(
    const std::shared_ptr<AppShared>& app, WindowOptions options);
// Main thread. Destroys every open window (at shutdown).
void destroy_all_windows(AppShared& app);

// Main thread. The window of a web view of this application, or null.
std::shared_ptr<WindowShared> window_of_webview(WebKitWebView* webview);

// Main thread. Sets the window's minimum size hint, or takes it away when `size` is empty.
void apply_min_size(GtkWindow* window, const std::optional<Size>& size);

} // namespace framework::detail

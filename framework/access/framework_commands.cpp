/*
 * Holds, as compile-time tables, the command names of each core service and whether the
 * application's grant admits them. One array per service feeds the `services` table, and
 * framework_services() hands that table out as a view, so nothing is built or copied at run time.
 * A name may stand in several services with different grants, so only service and name together
 * identify a command: `set_icon` is granted for menu and tray but withheld for window.
 */
#include "framework/access/framework_commands.h"

#include <array>

namespace framework::access {

namespace {

constexpr auto G = CommandGrant::Granted;
constexpr auto W = CommandGrant::Withheld;

// The count in each array's type must be kept in step with its rows. A row too many does not
// compile, but a row too few does: the spare element gets an empty name and the enum's zero value,
// which is Granted. Here eight granted and seven withheld rows make 15.
constexpr std::array<FrameworkCommand, 15> app_commands { {
    { "bundle_type", G },
    { "identifier", G },
    { "name", G },
    { "version", G },
    { "framework_version", G },
    { "supports_multiple_windows", G },
    { "register_listener", G },
    { "remove_listener", G },
    { "show", W },
    { "hide", W },
    { "exit", W },
    { "restart", W },
    { "set_theme", W },
    { "set_dock_visibility", W },
    { "default_window_icon", W },
} };

constexpr std::array<FrameworkCommand, 4> event_commands { {
    { "emit", G },
    { "emit_to", G },
    { "listen", G },
    { "unlisten", G },
} };

constexpr std::array<FrameworkCommand, 5> image_commands { {
    { "from_bytes", G },
    { "from_path", G },
    { "new", G },
    { "rgba", G },
    { "size", G },
} };

// All 22 are granted, including those that change a menu. To withhold one, change its mark and
// keep its row, so that the service's table still names it.
constexpr std::array<FrameworkCommand, 22> menu_commands { {
    { "new", G },
    { "create_default", G },
    { "get", G },
    { "items", G },
    { "append", G },
    { "prepend", G },
    { "insert", G },
    { "remove", G },
    { "remove_at", G },
    { "text", G },
    { "set_text", G },
    { "is_checked", G },
    { "set_checked", G },
    { "is_enabled", G },
    { "set_enabled", G },
    { "set_icon", G },
    { "set_accelerator", G },
    { "popup", G },
    { "set_as_app_menu", G },
    { "set_as_window_menu", G },
    { "set_as_help_menu", G },
    { "set_as_windows_menu", G },
} };

constexpr std::array<FrameworkCommand, 8> path_commands { {
    { "basename", G },
    { "dirname", G },
    { "extname", G },
    { "is_absolute", G },
    { "join", G },
    { "normalize", G },
    { "resolve", G },
    { "resolve_directory", G },
} };

constexpr std::array<FrameworkCommand, 1> resources_commands { {
    { "close", G },
} };

constexpr std::array<FrameworkCommand, 12> tray_commands { {
    { "new", G },
    { "get_by_id", G },
    { "get_all", G },
    { "remove_by_id", G },
    { "set_icon", G },
    { "set_icon_as_template", G },
    { "set_menu", G },
    { "set_title", G },
    { "set_tooltip", G },
    { "set_visible", G },
    { "set_show_menu_on_left_click", G },
    { "set_temp_dir_path", G },
} };

// Only the first four are granted. `internal_toggle_devtools` is one of them, so a page may call
// it although `create_webview` and `close_webview` are withheld.
constexpr std::array<FrameworkCommand, 18> webview_commands { {
    { "get_all_webviews", G },
    { "internal_toggle_devtools", G },
    { "webview_position", G },
    { "webview_size", G },
    { "create_webview", W },
    { "create_webview_window", W },
    { "close_webview", W },
    { "show_webview", W },
    { "hide_webview", W },
    { "set_webview_size", W },
    { "set_webview_position", W },
    { "set_webview_focus", W },
    { "set_webview_zoom", W },
    { "set_webview_background_color", W },
    { "set_webview_auto_resize", W },
    { "reparent_webview", W },
    { "clear_browsing_data", W },
    { "print_webview", W },
} };

// The 28 granted rows come first and 50 withheld ones follow, 78 in all.
// `internal_toggle_maximize` is granted while `toggle_maximize` is withheld, so the two rows are
// not interchangeable.
constexpr std::array<FrameworkCommand, 78> window_commands { {
    { "get_all_windows", G },
    { "available_monitors", G },
    { "current_monitor", G },
    { "primary_monitor", G },
    { "monitor_from_point", G },
    { "cursor_position", G },
    { "inner_position", G },
    { "outer_position", G },
    { "inner_size", G },
    { "outer_size", G },
    { "scale_factor", G },
    { "theme", G },
    { "title", G },
    { "activity_name", G },
    { "scene_identifier", G },
    { "is_always_on_top", G },
    { "is_closable", G },
    { "is_decorated", G },
    { "is_enabled", G },
    { "is_focused", G },
    { "is_fullscreen", G },
    { "is_maximizable", G },
    { "is_maximized", G },
    { "is_minimizable", G },
    { "is_minimized", G },
    { "is_resizable", G },
    { "is_visible", G },
    { "internal_toggle_maximize", G },
    { "create", W },
    { "close", W },
    { "destroy", W },
    { "show", W },
    { "hide", W },
    { "center", W },
    { "minimize", W },
    { "unminimize", W },
    { "maximize", W },
    { "unmaximize", W },
    { "toggle_maximize", W },
    { "set_focus", W },
    { "request_user_attention", W },
    { "set_title", W },
    { "set_size", W },
    { "set_min_size", W },
    { "set_max_size", W },
    { "set_size_constraints", W },
    { "set_position", W },
    { "set_resizable", W },
    { "set_maximizable", W },
    { "set_minimizable", W },
    { "set_closable", W },
    { "set_decorations", W },
    { "set_shadow", W },
    { "set_effects", W },
    { "set_always_on_top", W },
    { "set_always_on_bottom", W },
    { "set_visible_on_all_workspaces", W },
    { "set_content_protected", W },
    { "set_fullscreen", W },
    { "set_simple_fullscreen", W },
    { "set_skip_taskbar", W },
    { "set_cursor_grab", W },
    { "set_cursor_visible", W },
    { "set_cursor_icon", W },
    { "set_cursor_position", W },
    { "set_ignore_cursor_events", W },
    { "start_dragging", W },
    { "start_resize_dragging", W },
    { "set_progress_bar", W },
    { "set_badge_count", W },
    { "set_badge_label", W },
    { "set_overlay_icon", W },
    { "set_icon", W },
    { "set_theme", W },
    { "set_background_color", W },
    { "set_enabled", W },
    { "set_focusable", W },
    { "set_title_bar_style", W },
} };

// Each row's span points into an array above, so those arrays need static storage. A new service
// takes its own array, a row here in name order and a higher count; without the row, readers of
// this table never see its commands.
constexpr std::array<FrameworkService, 9> services { {
    { "app", app_commands },
    { "event", event_commands },
    { "image", image_commands },
    { "menu", menu_commands },
    { "path", path_commands },
    { "resources", resources_commands },
    { "tray", tray_commands },
    { "webview", webview_commands },
    { "window", window_commands },
} };

} // namespace

// The view refers to static data, so callers may keep it, and the command spans inside it, for the
// whole run.
std::span<const FrameworkService> framework_services()
{
    return services;
}

} // namespace framework::access

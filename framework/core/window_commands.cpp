#include "framework/command_args.h"
#include "framework/core/commands.h"
#include "framework/detail/app_shared.h"
#include "framework/detail/call_errors.h"
#include "framework/detail/concat.h"
#include "platform/expected/try.h"

#include <cmath>
#include <gtk/gtk.h>

namespace framework::detail {

namespace {

using nlohmann::json;

json point_json(PixelPoint point)
{
    return { { "x", point.x }, { "y", point.y } };
}

json size_json(PixelSize size)
{
    return { { "width", size.width }, { "height", size.height } };
}

std::expected<Window, std::string> target_window(const CommandCall& call)
{
    return labelled_or_calling_window(call, "window");
}

// A command that answers one item of the target window's snapshot.
template <auto Pick> CommandResult snapshot_item(CommandCall& call)
{
    auto window = TRY(target_window(call));
    auto shot = TRY(window.snapshot());
    return Pick(shot);
}

json monitor_json(GdkMonitor* monitor)
{
    if (!monitor)
        return nullptr;
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area, work;
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    auto rectangle = [scale](const GdkRectangle& r) {
        return json { { "position", point_json({ r.x * scale, r.y * scale }) },
            { "size", size_json({ r.width * scale, r.height * scale }) } };
    };
    json made = rectangle(area);
    made["name"] = model ? json(model) : json(nullptr);
    made["scaleFactor"] = scale;
    made["workArea"] = rectangle(work);
    return made;
}

GdkDisplay* display()
{
    return gdk_display_get_default();
}

CommandResult get_all_windows(CommandCall& call)
{
    json labels = json::array();
    for (const auto& window : call.app.windows())
        labels.push_back(window.label());
    return labels;
}

CommandResult available_monitors(CommandCall&)
{
    json monitors = json::array();
    GdkDisplay* shown = display();
    for (int i = 0; shown && i < gdk_display_get_n_monitors(shown); ++i)
        monitors.push_back(monitor_json(gdk_display_get_monitor(shown, i)));
    return monitors;
}

CommandResult current_monitor(CommandCall& call)
{
    auto window = TRY(target_window(call));
    if (!window.is_open() || !window.shared()->window)
        return std::unexpected(std::string("the window is closed"));
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window.shared()->window));
    if (!surface || !display())
        return nullptr;
    return monitor_json(gdk_display_get_monitor_at_window(display(), surface));
}

CommandResult primary_monitor(CommandCall&)
{
    if (!display())
        return nullptr;
    // A display server that names no primary monitor (a bare X server) shows its first as such.
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display());
    if (!monitor && gdk_display_get_n_monitors(display()) > 0)
        monitor = gdk_display_get_monitor(display(), 0);
    return monitor_json(monitor);
}

CommandResult monitor_from_point(CommandCall& call)
{
    auto x = TRY(read_optional_f64(call, "x"));
    auto y = TRY(read_optional_f64(call, "y"));
    for (auto [key, value] : { std::pair { "x", x }, std::pair { "y", y } }) {
        if (!value)
            return std::unexpected(invalid_args(call.name, key, missing_required_key(call.name, key)));
    }
    GdkDisplay* shown = display();
    for (int i = 0; shown && i < gdk_display_get_n_monitors(shown); ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(shown, i);
        const int scale = gdk_monitor_get_scale_factor(monitor);
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        double left = area.x * scale, top = area.y * scale;
        if (*x >= left && *x < left + area.width * scale && *y >= top && *y < top + area.height * scale)
            return monitor_json(monitor);
    }
    return nullptr;
}

CommandResult cursor_position(CommandCall&)
{
    GdkSeat* seat = display() ? gdk_display_get_default_seat(display()) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return std::unexpected(std::string("no pointer device"));
    GdkScreen* screen = nullptr;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, &screen, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display(), x, y);
    const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return point_json({ x * scale, y * scale });
}

CommandResult theme(CommandCall&)
{
    gboolean dark = FALSE;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark ? "dark" : "light";
}

CommandResult not_on_this_platform(CommandCall&)
{
    // Activities and scenes belong to mobile and tablet systems.
    return nullptr;
}

CommandResult is_minimizable(CommandCall& call)
{
    // Every window of this framework is a normal top-level window, which the window manager
    // always lets the user minimise.
    auto window = TRY(target_window(call));
    return window.is_open();
}

CommandResult toggle_maximize(CommandCall& call)
{
    auto window = TRY(target_window(call));
    TRY(window.toggle_maximize());
    return nullptr;
}

constexpr CoreCommand commands[] = {
    { "window", "get_all_windows", get_all_windows },
    { "window", "available_monitors", available_monitors },
    { "window", "current_monitor", current_monitor },
    { "window", "primary_monitor", primary_monitor },
    { "window", "monitor_from_point", monitor_from_point },
    { "window", "cursor_position", cursor_position },
    { "window", "inner_position",
        snapshot_item<[](const WindowSnapshot& s) { return point_json(s.inner_position); }> },
    { "window", "outer_position",
        snapshot_item<[](const WindowSnapshot& s) { return point_json(s.outer_position); }> },
    { "window", "inner_size",
        snapshot_item<[](const WindowSnapshot& s) { return size_json(s.inner_size); }> },
    { "window", "outer_size",
        snapshot_item<[](const WindowSnapshot& s) { return size_json(s.outer_size); }> },
    { "window", "scale_factor", snapshot_item<[](const WindowSnapshot& s) { return json(s.scale_factor); }> },
    { "window", "theme", theme },
    { "window", "title", snapshot_item<[](const WindowSnapshot& s) { return json(s.title); }> },
    { "window", "activity_name", not_on_this_platform },
    { "window", "scene_identifier", not_on_this_platform },
    { "window", "is_always_on_top",
        snapshot_item<[](const WindowSnapshot& s) { return json(s.always_on_top); }> },
    { "window", "is_closable", snapshot_item<[](const WindowSnapshot& s) { return json(s.closable); }> },
    { "window", "is_decorated", snapshot_item<[](const WindowSnapshot& s) { return json(s.decorated); }> },
    { "window", "is_enabled", snapshot_item<[](const WindowSnapshot& s) { return json(s.enabled); }> },
    { "window", "is_focused", snapshot_item<[](const WindowSnapshot& s) { return json(s.focused); }> },
    { "window", "is_fullscreen", snapshot_item<[](const WindowSnapshot& s) { return json(s.fullscreen); }> },
    // GTK ties maximising to resizing: a window the user cannot resize cannot be maximised.
    { "window", "is_maximizable", snapshot_item<[](const WindowSnapshot& s) { return json(s.resizable); }> },
    { "window", "is_maximized", snapshot_item<[](const WindowSnapshot& s) { return json(s.maximized); }> },
    { "window", "is_minimizable", is_minimizable },
    { "window", "is_minimized", snapshot_item<[](const WindowSnapshot& s) { return json(s.minimized); }> },
    { "window", "is_resizable", snapshot_item<[](const WindowSnapshot& s) { return json(s.resizable); }> },
    { "window", "is_visible", snapshot_item<[](const WindowSnapshot& s) { return json(s.visible); }> },
    { "window", "internal_toggle_maximize", toggle_maximize },
};

} // namespace

std::expected<Window, std::string> labelled_or_calling_window(const CommandCall& call, std::string_view kind)
{
    auto label = TRY(read_optional_string(call, "label"));
    if (!label)
        return calling_window(call);
    if (auto window = call.app.window(*label))
        return *window;
    return std::unexpected(concat(kind, " not found: ", *label));
}

std::span<const CoreCommand> window_commands()
{
    return commands;
}

} // namespace framework::detail

/*
 * Builds a GTK window around a WebKit web view, lists it with the application, and destroys the
 * open windows at shutdown. A request is checked first; then the scripts are attached, the widgets
 * made, the signals connected, the window listed and its first address loaded. Both widgets carry
 * a handle to the same `WindowShared`, which keeps it alive for the signal handlers and leads from
 * a web view back to its window. The list is guarded by `windows_mutex`, which `on_destroy` also
 * takes to remove a window.
 */
#include "framework/detail/window_construction.h"

#include "framework/detail/app_shared.h"
#include "framework/detail/concat.h"
#include "framework/detail/engine/asset_scheme.h"
#include "framework/detail/window_signals.h"
#include "platform/glib/owned.h"

#include <cmath>

namespace framework::detail {

namespace {

constexpr const char* shared_key = "framework-window-shared";

using UserScriptPtr = platform::GOwned<WebKitUserScript, webkit_user_script_unref>;

// Drops the one handle a widget held; the `WindowShared` goes with its last handle.
void free_shared(gpointer data)
{
    delete static_cast<std::shared_ptr<WindowShared>*>(data);
}

} // namespace

// Sizes are rounded to whole units, so 299.6 becomes 300. Without a size, the empty mask lifts an
// earlier limit.
void apply_min_size(GtkWindow* window, const std::optional<Size>& size)
{
    GdkGeometry hints {};
    if (size) {
        hints.min_width = static_cast<int>(std::lround(size->width));
        hints.min_height = static_cast<int>(std::lround(size->height));
    }
    gtk_window_set_geometry_hints(
        window, nullptr, size ? &hints : nullptr, size ? GDK_HINT_MIN_SIZE : static_cast<GdkWindowHints>(0));
}

// The caller gets a handle of its own, so the state outlives the widget for as long as the caller
// needs it.
std::shared_ptr<WindowShared> window_of_webview(WebKitWebView* webview)
{
    if (!webview)
        return nullptr;
    auto* shared
        = static_cast<std::shared_ptr<WindowShared>*>(g_object_get_data(G_OBJECT(webview), shared_key));
    return shared ? *shared : nullptr;
}

std::expected<Window, std::string> create_window_on_main(
    const std::shared_ptr<AppShared>& app, WindowOptions options)
{
    if (options.label.empty())
        return std::unexpected(std::string("a window needs a label"));
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(options.inner_size.width >= 1 && options.inner_size.height >= 1))
        return std::unexpected(std::string("a window size must be at least 1 by 1"));
    // Held from the label check until the window is listed, so that two windows cannot take the
    // same label.
    std::lock_guard lock(app->windows_mutex);
    for (const auto& open : app->windows) {
        if (open->label == options.label)
            return std::unexpected(concat("a window with the label `", options.label, "` already exists"));
    }

    auto shared = std::make_shared<WindowShared>();
    shared->label = options.label;
    // A weak reference: the application's list owns the window state, and a strong one back would
    // keep both alive for good.
    shared->app = app;
    shared->requested = WindowRequestedState {
        .label = options.label,
        .maximized = options.maximized,
        .visible = options.visible,
        .fullscreen = options.fullscreen,
        .decorations = options.decorations,
        .inner_size = options.inner_size,
        .min_inner_size = options.min_inner_size,
        .title = options.title,
    };

    // The manager comes first because a web view takes it, like its context, at construction and
    // cannot change it later.
    auto content = platform::adopt(webkit_user_content_manager_new());
    for (const auto& script : app->page_scripts) {
        UserScriptPtr user_script(
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content.get(), user_script.get());
    }
    for (const auto& script : options.start_scripts) {
        UserScriptPtr user_script(webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        webkit_user_content_manager_add_script(content.get(), user_script.get());
    }

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app->web_context.get(),
        "user-content-manager", content.get(), nullptr));
    shared->window = window;
    shared->webview = view;
    g_object_set_data_full(
        G_OBJECT(window), shared_key, new std::shared_ptr<WindowShared>(shared), free_shared);
    g_object_set_data_full(
        G_OBJECT(view), shared_key, new std::shared_ptr<WindowShared>(shared), free_shared);

    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(std::lround(options.inner_size.width)),
        static_cast<int>(std::lround(options.inner_size.height)));
    apply_min_size(window, options.min_inner_size);
    gtk_window_set_resizable(window, options.resizable);
    gtk_window_set_decorated(window, options.decorations);
    gtk_window_set_focus_on_map(window, options.focus);
    if (options.center)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (options.maximized)
        gtk_window_maximize(window);
    if (options.fullscreen)
        gtk_window_fullscreen(window);
    // A box, so that a menu bar can be packed above the web view later.
    auto* box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    gtk_box_pack_end(box, GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(box));
    gtk_widget_show(GTK_WIDGET(box));
    shared->content = box;

    // Needs `window` and `webview` set above, and comes before the first load so that its signals
    // are heard.
    connect_window_signals(*shared);

    app->windows.push_back(shared);

    if (options.location.kind == WindowLocation::Kind::App)
        webkit_web_view_load_uri(view, app_address(options.location.address).c_str());
    else
        webkit_web_view_load_uri(view, options.location.address.c_str());

    // Shown even in a hidden window, because `Window::show` later shows just the outer window.
    gtk_widget_show(GTK_WIDGET(view));
    if (options.visible) {
        gtk_widget_show(GTK_WIDGET(window));
        if (options.focus) {
            gtk_window_present(window);
            gtk_widget_grab_focus(GTK_WIDGET(view));
        }
    }
    return Window(shared);
}

void destroy_all_windows(AppShared& app)
{
    // Works on a copy, outside the lock: destroying a window runs `on_destroy`, which locks the
    // same mutex and erases from the same list.
    std::vector<std::shared_ptr<WindowShared>> open;
    {
        std::lock_guard lock(app.windows_mutex);
        open = app.windows;
    }
    for (const auto& window : open) {
        // Null when a listener of an earlier window's end has already destroyed this one.
        if (window->window)
            gtk_widget_destroy(GTK_WIDGET(window->window));
    }
}

} // namespace framework::detail

#include "framework/window.h"

#include "framework/detail/app_core.h"
#include "framework/detail/asset_scheme.h"
#include "framework/detail/main_thread.h"
#include "framework/detail/text.h"
#include "framework/detail/tls_trust.h"
#include "framework/detail/web_error_status.h"

#include <algorithm>
#include <cmath>

namespace framework {

using detail::WindowCore;

namespace {

constexpr const char* core_key = "framework-window-core";
const std::string closed_text = "the window is closed";
const std::string ended_text = "the application has ended";

// Runs `op` on the main thread against a live window and hands back its outcome.
template <class F>
auto on_window(const std::shared_ptr<WindowCore>& core, F op) -> std::invoke_result_t<F&, WindowCore&>
{
    using R = std::invoke_result_t<F&, WindowCore&>;
    auto outcome = detail::call_on_main([core, op = std::move(op)]() mutable -> R {
        if (!core->open || !core->window)
            return std::unexpected(closed_text);
        return op(*core);
    });
    if (!outcome)
        return std::unexpected(ended_text);
    return std::move(*outcome);
}

template <class F> WindowResult update(const std::shared_ptr<WindowCore>& core, F op)
{
    return on_window(core, [op = std::move(op)](WindowCore& window) mutable -> WindowResult {
        op(window);
        return {};
    });
}

void requested(WindowCore& window, const std::function<void(WindowRequestedState&)>& change)
{
    std::lock_guard lock(window.state_mutex);
    change(window.requested);
}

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

void center_now(WindowCore& core)
{
    GtkWindow* window = core.window;
    if (!gtk_widget_get_mapped(GTK_WIDGET(window))) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
        return;
    }
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkMonitor* monitor
        = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(window)));
    if (!monitor)
        return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // A resize asked for just before takes effect only when the window manager answers, so the
    // size asked for counts over the one shown.
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    if (core.pending_size) {
        width = static_cast<int>(std::lround(core.pending_size->width));
        height = static_cast<int>(std::lround(core.pending_size->height));
    }
    gtk_window_move(window, area.x + std::max(0, (area.width - width) / 2),
        area.y + std::max(0, (area.height - height) / 2));
}

// Navigations wait for a clearing of browsing data that is still running, so that a page
// loaded after a clear never sees the cookies it cleared.
void after_clearing(WindowCore& window, detail::MainTask load)
{
    if (window.clears_in_flight > 0)
        window.after_clear.push_back(std::move(load));
    else
        load();
}

void emit_window_event(WindowCore& window, WindowEventKind kind)
{
    auto listeners = window.event_listeners;
    // A listener's failure is its own; the others still hear the event.
    for (auto& listener : listeners)
        detail::call_guarded("window event listener failed", [&] { listener(WindowEvent { kind }); });
}

WindowCore* core_of(gpointer data)
{
    return static_cast<WindowCore*>(data);
}

// A shared handle of a window from the one its signal handlers get.
std::shared_ptr<WindowCore> retain_core(WindowCore& window)
{
    return detail::window_of_webview(window.webview);
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data)
{
    emit_window_event(*core_of(data), WindowEventKind::Focused);
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data)
{
    emit_window_event(*core_of(data), WindowEventKind::Unfocused);
    return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data)
{
    auto& window = *core_of(data);
    Size size { static_cast<double>(event->width), static_cast<double>(event->height) };
    bool resized = size != window.last_size;
    bool moved = event->x != window.last_x || event->y != window.last_y;
    window.last_size = size;
    if (window.pending_size == size)
        window.pending_size.reset();
    window.last_x = event->x;
    window.last_y = event->y;
    if (resized)
        emit_window_event(window, WindowEventKind::Resized);
    if (moved)
        emit_window_event(window, WindowEventKind::Moved);
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    emit_window_event(*core_of(data), WindowEventKind::CloseRequested);
    return FALSE;
}

void on_destroy(GtkWidget*, gpointer data)
{
    auto& window = *core_of(data);
    if (!window.open.exchange(false))
        return;
    emit_window_event(window, WindowEventKind::Destroyed);
    window.event_listeners.clear();
    window.load_finished_hooks.clear();
    window.load_failed_hooks.clear();
    window.after_clear.clear();
    window.window = nullptr;
    window.webview = nullptr;
    window.content = nullptr;
    window.menu_bar = nullptr;
    window.accelerators = nullptr;
    auto app = window.app.lock();
    if (!app)
        return;
    app->events.forget_webview(window.label);
    bool last = false;
    {
        std::lock_guard lock(app->windows_mutex);
        std::erase_if(app->windows, [&](const auto& open) { return open.get() == &window; });
        last = app->windows.empty();
    }
    // With no handler for the run's events, the loop ends when its last window has gone.
    if (last && app->loop)
        detail::quit_loop(*app, 0);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    auto& window = *core_of(data);
    if (event == WEBKIT_LOAD_STARTED) {
        window.load_failed = false;
        window.pending_tls_status.reset();
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        // The old document's listeners went with it.
        if (auto app = window.app.lock())
            app->events.forget_webview(window.label);
    } else if (event == WEBKIT_LOAD_FINISHED && !window.load_failed) {
        const char* uri = webkit_web_view_get_uri(view);
        std::string address = uri ? uri : "";
        auto hooks = window.load_finished_hooks;
        for (auto& hook : hooks)
            detail::call_guarded("load hook failed", [&] { hook(address); });
    }
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error, gpointer data)
{
    auto& window = *core_of(data);
    window.load_failed = true;
    LoadFailure failure {
        .address = failing_uri ? failing_uri : "",
        .web_error_status = window.pending_tls_status.value_or(detail::web_error_status(error)),
        .message = error ? error->message : "",
    };
    window.pending_tls_status.reset();
    bool handled = false;
    auto hooks = window.load_failed_hooks;
    for (auto& hook : hooks) {
        detail::call_guarded(
            "load hook failed", [&] { handled = hook(failure) == LoadFailureAction::Handled || handled; });
    }
    return handled;
}

gboolean on_tls_errors(WebKitWebView*, gchar* failing_uri, GTlsCertificate* certificate,
    GTlsCertificateFlags errors, gpointer data)
{
    auto& window = *core_of(data);
    auto app = window.app.lock();
    GUri* uri = failing_uri ? g_uri_parse(failing_uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    if (uri)
        g_uri_unref(uri);
    if (app && detail::accept_if_trusted(app->web_context.get(), app->extra_trust, certificate, host)) {
        // The refused load still ends (with no address) after this handler; the same address is
        // loaded again once it has, and that end is not reported as a finished load.
        window.load_failed = true;
        auto core = retain_core(window);
        detail::post_to_main([core, address = std::string(failing_uri)] {
            if (core->open && core->webview)
                webkit_web_view_load_uri(core->webview, address.c_str());
        });
        return TRUE;
    }
    window.pending_tls_status = detail::tls_error_status(errors);
    return FALSE;
}

void clear_finished(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<std::shared_ptr<WindowCore>> core(static_cast<std::shared_ptr<WindowCore>*>(data));
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
    auto& window = **core;
    if (--window.clears_in_flight > 0)
        return;
    auto waiting = std::move(window.after_clear);
    window.after_clear.clear();
    for (auto& load : waiting) {
        if (window.open && window.webview)
            load();
    }
}

void free_core(gpointer data)
{
    delete static_cast<std::shared_ptr<WindowCore>*>(data);
}

} // namespace

Window::Window(std::shared_ptr<detail::WindowCore> core)
    : m_core(std::move(core))
{
}

const std::string& Window::label() const
{
    return m_core->label;
}

bool Window::is_open() const
{
    return m_core->open;
}

WindowRequestedState Window::requested_state() const
{
    std::lock_guard lock(m_core->state_mutex);
    return m_core->requested;
}

WindowResult Window::show()
{
    return update(m_core, [](WindowCore& window) {
        gtk_widget_show(GTK_WIDGET(window.window));
        requested(window, [](auto& state) { state.visible = true; });
    });
}

WindowResult Window::hide()
{
    return update(m_core, [](WindowCore& window) {
        gtk_widget_hide(GTK_WIDGET(window.window));
        requested(window, [](auto& state) { state.visible = false; });
    });
}

WindowResult Window::set_focus()
{
    return update(m_core, [](WindowCore& window) {
        gtk_window_present(window.window);
        gtk_widget_grab_focus(GTK_WIDGET(window.webview));
    });
}

WindowResult Window::maximize()
{
    return update(m_core, [](WindowCore& window) {
        gtk_window_maximize(window.window);
        requested(window, [](auto& state) { state.maximized = true; });
    });
}

WindowResult Window::unmaximize()
{
    return update(m_core, [](WindowCore& window) {
        gtk_window_unmaximize(window.window);
        requested(window, [](auto& state) { state.maximized = false; });
    });
}

WindowResult Window::minimize()
{
    return update(m_core, [](WindowCore& window) { gtk_window_iconify(window.window); });
}

WindowResult Window::set_fullscreen(bool on)
{
    return update(m_core, [on](WindowCore& window) {
        if (on)
            gtk_window_fullscreen(window.window);
        else
            gtk_window_unfullscreen(window.window);
        requested(window, [on](auto& state) { state.fullscreen = on; });
    });
}

WindowResult Window::set_decorations(bool on)
{
    return update(m_core, [on](WindowCore& window) {
        gtk_window_set_decorated(window.window, on);
        requested(window, [on](auto& state) { state.decorations = on; });
    });
}

WindowResult Window::set_resizable(bool on)
{
    return update(m_core, [on](WindowCore& window) { gtk_window_set_resizable(window.window, on); });
}

WindowResult Window::set_title(std::string title)
{
    return update(m_core, [title = std::move(title)](WindowCore& window) {
        gtk_window_set_title(window.window, title.c_str());
        requested(window, [&](auto& state) { state.title = title; });
    });
}

WindowResult Window::set_inner_size(Size size)
{
    if (!(size.width >= 1 && size.height >= 1))
        return std::unexpected(std::string("a window size must be at least 1 by 1"));
    return update(m_core, [size](WindowCore& window) {
        gtk_window_resize(window.window, static_cast<int>(std::lround(size.width)),
            static_cast<int>(std::lround(size.height)));
        window.pending_size = size;
        requested(window, [size](auto& state) { state.inner_size = size; });
    });
}

WindowResult Window::set_min_inner_size(std::optional<Size> size)
{
    return update(m_core, [size](WindowCore& window) {
        apply_min_size(window.window, size);
        requested(window, [size](auto& state) { state.min_inner_size = size; });
    });
}

WindowResult Window::center()
{
    return update(m_core, [](WindowCore& window) { center_now(window); });
}

WindowResult Window::close()
{
    return update(m_core, [](WindowCore& window) {
        // GTK ignores a close request for a window that was never realized, which would leave a
        // hidden window, and with it the event loop, running; such a window has no frame for the
        // window manager to ask, so it goes at once, with the same close-requested event.
        if (gtk_widget_get_realized(GTK_WIDGET(window.window))) {
            gtk_window_close(window.window);
            return;
        }
        emit_window_event(window, WindowEventKind::CloseRequested);
        gtk_widget_destroy(GTK_WIDGET(window.window));
    });
}

std::expected<bool, std::string> Window::is_maximized()
{
    return on_window(m_core, [](WindowCore& window) -> std::expected<bool, std::string> {
        return gtk_window_is_maximized(window.window);
    });
}

std::expected<bool, std::string> Window::is_visible()
{
    return on_window(m_core, [](WindowCore& window) -> std::expected<bool, std::string> {
        return gtk_widget_get_visible(GTK_WIDGET(window.window));
    });
}

std::expected<bool, std::string> Window::is_focused()
{
    return on_window(m_core, [](WindowCore& window) -> std::expected<bool, std::string> {
        return gtk_window_is_active(window.window);
    });
}

std::expected<Size, std::string> Window::inner_size()
{
    return on_window(m_core, [](WindowCore& window) -> std::expected<Size, std::string> {
        int width = 0, height = 0;
        gtk_window_get_size(window.window, &width, &height);
        return Size { static_cast<double>(width), static_cast<double>(height) };
    });
}

std::expected<WindowSnapshot, std::string> Window::snapshot()
{
    return on_window(m_core, [](WindowCore& window) -> std::expected<WindowSnapshot, std::string> {
        GtkWidget* widget = GTK_WIDGET(window.window);
        WindowSnapshot shot;
        shot.scale_factor = gtk_widget_get_scale_factor(widget);
        const int scale = shot.scale_factor;
        const char* title = gtk_window_get_title(window.window);
        shot.title = title ? title : "";
        int width = 0, height = 0;
        gtk_window_get_size(window.window, &width, &height);
        shot.inner_size = { width * scale, height * scale };
        shot.outer_size = shot.inner_size;
        if (GdkWindow* surface = gtk_widget_get_window(widget)) {
            int x = 0, y = 0;
            gdk_window_get_origin(surface, &x, &y);
            shot.inner_position = { x * scale, y * scale };
            GdkRectangle frame;
            gdk_window_get_frame_extents(surface, &frame);
            shot.outer_position = { frame.x * scale, frame.y * scale };
            shot.outer_size = { frame.width * scale, frame.height * scale };
            GdkWindowState state = gdk_window_get_state(surface);
            shot.always_on_top = (state & GDK_WINDOW_STATE_ABOVE) != 0;
            shot.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
            shot.minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        }
        GtkAllocation area;
        gtk_widget_get_allocation(GTK_WIDGET(window.webview), &area);
        shot.webview_position = { area.x * scale, area.y * scale };
        shot.webview_size = { area.width * scale, area.height * scale };
        shot.closable = gtk_window_get_deletable(window.window);
        shot.decorated = gtk_window_get_decorated(window.window);
        shot.enabled = gtk_widget_get_sensitive(widget);
        shot.focused = gtk_window_is_active(window.window);
        shot.maximized = gtk_window_is_maximized(window.window);
        shot.resizable = gtk_window_get_resizable(window.window);
        shot.visible = gtk_widget_get_visible(widget);
        return shot;
    });
}

WindowResult Window::toggle_maximize()
{
    return update(m_core, [](WindowCore& window) {
        bool maximize = !gtk_window_is_maximized(window.window);
        if (maximize)
            gtk_window_maximize(window.window);
        else
            gtk_window_unmaximize(window.window);
        requested(window, [maximize](auto& state) { state.maximized = maximize; });
    });
}

WindowResult Window::toggle_devtools()
{
    return update(m_core, [](WindowCore& window) {
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(window.webview);
        if (window.devtools_open) {
            webkit_web_inspector_close(inspector);
            window.devtools_open = false;
            return;
        }
        WebKitSettings* settings = webkit_web_view_get_settings(window.webview);
        if (!webkit_settings_get_enable_developer_extras(settings))
            webkit_settings_set_enable_developer_extras(settings, TRUE);
        if (!window.devtools_watched) {
            // Closed by the user from the tools' own window, the tools open again on the next toggle.
            g_signal_connect(inspector, "closed",
                G_CALLBACK(+[](WebKitWebInspector*, gpointer data) { core_of(data)->devtools_open = false; }),
                &window);
            window.devtools_watched = true;
        }
        webkit_web_inspector_show(inspector);
        window.devtools_open = true;
    });
}

std::expected<std::string, std::string> Window::url()
{
    return on_window(m_core, [](WindowCore& window) -> std::expected<std::string, std::string> {
        const char* uri = webkit_web_view_get_uri(window.webview);
        return std::string(uri ? uri : "");
    });
}

WindowResult Window::navigate(const std::string& address)
{
    if (!g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, nullptr))
        return std::unexpected(detail::concat("not an absolute address: ", address));
    return update(m_core, [address](WindowCore& window) {
        after_clearing(
            window, [view = window.webview, address] { webkit_web_view_load_uri(view, address.c_str()); });
    });
}

WindowResult Window::load_html(const std::string& html)
{
    return update(m_core, [html](WindowCore& window) {
        after_clearing(window,
            [view = window.webview, html] { webkit_web_view_load_html(view, html.c_str(), nullptr); });
    });
}

WindowResult Window::eval(const std::string& script)
{
    return update(m_core, [script](WindowCore& window) {
        webkit_web_view_evaluate_javascript(window.webview, script.c_str(),
            static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

WindowResult Window::clear_browsing_data()
{
    auto core = m_core;
    return update(m_core, [core](WindowCore& window) {
        auto app = window.app.lock();
        if (!app)
            return;
        ++window.clears_in_flight;
        WebKitWebsiteDataManager* manager
            = webkit_web_context_get_website_data_manager(app->web_context.get());
        webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, clear_finished,
            new std::shared_ptr<WindowCore>(core));
    });
}

WindowResult Window::on_event(WindowEventListener listener)
{
    return update(m_core,
        [listener = std::move(listener)](WindowCore& window) { window.event_listeners.push_back(listener); });
}

WindowResult Window::on_load_finished(LoadFinishedHook hook)
{
    return update(
        m_core, [hook = std::move(hook)](WindowCore& window) { window.load_finished_hooks.push_back(hook); });
}

WindowResult Window::on_load_failed(LoadFailedHook hook)
{
    return update(
        m_core, [hook = std::move(hook)](WindowCore& window) { window.load_failed_hooks.push_back(hook); });
}

WindowResult Window::with_webview(WebviewHook hook)
{
    auto core = m_core;
    if (!core->open)
        return std::unexpected(closed_text);
    bool queued = detail::post_to_main([core, hook = std::move(hook)] {
        if (core->open && core->webview)
            hook(core->webview);
    });
    if (!queued)
        return std::unexpected(ended_text);
    return {};
}

namespace detail {

std::shared_ptr<WindowCore> window_of_webview(WebKitWebView* webview)
{
    if (!webview)
        return nullptr;
    auto* core = static_cast<std::shared_ptr<WindowCore>*>(g_object_get_data(G_OBJECT(webview), core_key));
    return core ? *core : nullptr;
}

std::expected<Window, std::string> create_window_on_main(
    const std::shared_ptr<AppCore>& app, WindowOptions options)
{
    if (options.label.empty())
        return std::unexpected(std::string("a window needs a label"));
    if (!(options.inner_size.width >= 1 && options.inner_size.height >= 1))
        return std::unexpected(std::string("a window size must be at least 1 by 1"));
    std::lock_guard lock(app->windows_mutex);
    for (const auto& open : app->windows) {
        if (open->label == options.label)
            return std::unexpected(concat("a window with the label `", options.label, "` already exists"));
    }

    auto core = std::make_shared<WindowCore>();
    core->label = options.label;
    core->app = app;
    core->requested = WindowRequestedState {
        .label = options.label,
        .maximized = options.maximized,
        .visible = options.visible,
        .fullscreen = options.fullscreen,
        .decorations = options.decorations,
        .inner_size = options.inner_size,
        .min_inner_size = options.min_inner_size,
        .title = options.title,
    };

    auto content = adopt(webkit_user_content_manager_new());
    for (const auto& script : app->page_scripts) {
        auto user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), user_script);
        webkit_user_script_unref(user_script);
    }
    for (const auto& script : options.start_scripts) {
        auto user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), user_script);
        webkit_user_script_unref(user_script);
    }

    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app->web_context.get(),
        "user-content-manager", content.get(), nullptr));
    core->window = window;
    core->webview = view;
    g_object_set_data_full(G_OBJECT(window), core_key, new std::shared_ptr<WindowCore>(core), free_core);
    g_object_set_data_full(G_OBJECT(view), core_key, new std::shared_ptr<WindowCore>(core), free_core);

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
    core->content = box;

    WindowCore* raw = core.get();
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), raw);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), raw);
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), raw);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), raw);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), raw);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), raw);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), raw);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), raw);

    app->windows.push_back(core);

    if (options.location.kind == WindowLocation::Kind::App)
        webkit_web_view_load_uri(view, app_address(options.location.address).c_str());
    else
        webkit_web_view_load_uri(view, options.location.address.c_str());

    gtk_widget_show(GTK_WIDGET(view));
    if (options.visible) {
        gtk_widget_show(GTK_WIDGET(window));
        if (options.focus) {
            gtk_window_present(window);
            gtk_widget_grab_focus(GTK_WIDGET(view));
        }
    }
    return Window(core);
}

void destroy_all_windows(AppCore& app)
{
    std::vector<std::shared_ptr<WindowCore>> open;
    {
        std::lock_guard lock(app.windows_mutex);
        open = app.windows;
    }
    for (const auto& window : open) {
        if (window->window)
            gtk_widget_destroy(GTK_WIDGET(window->window));
    }
}

} // namespace detail

} // namespace framework

/*
 * Carries out the operations of a `Window` handle, which may be used away from the main thread
 * although GTK and WebKit may not. Most calls go through `update` or `on_window`, which run a step
 * on the main thread, refuse a closed window and hand the outcome back; `with_webview` posts its
 * hook and does not wait. Setters also note what was asked for in `requested`, under
 * `state_mutex`, while the queries read what GTK reports now. Page loads pass through
 * `after_clearing`, which holds them back until `clear_finished` has seen the last running clear
 * end.
 */
#include "framework/window.h"

#include "framework/detail/app_shared.h"
#include "framework/detail/concat.h"
#include "framework/detail/main_thread.h"
#include "framework/detail/window_construction.h"
#include "framework/detail/window_signals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace framework {

using detail::apply_min_size;
using detail::emit_window_event;
using detail::shared_of;
using detail::WindowShared;

namespace {

const std::string closed_text = "the window is closed";
const std::string ended_text = "the application has ended";

// Runs `op` on the main thread against a live window and hands back its outcome.
template <class F>
auto on_window(const std::shared_ptr<WindowShared>& shared, F op) -> std::invoke_result_t<F&, WindowShared&>
{
    using R = std::invoke_result_t<F&, WindowShared&>;
    // The step owns a handle, so the state stays alive until it has run. The window is tested
    // there and not on the calling thread, because `on_destroy` clears the widget pointers on the
    // main thread. `open` turns false before the Destroyed event goes out, so a listener of that
    // event already gets `closed_text`.
    auto outcome = detail::call_on_main([shared, op = std::move(op)]() mutable -> R {
        if (!shared->open || !shared->window)
            return std::unexpected(closed_text);
        return op(*shared);
    });
    // No outcome at all means that the step did not run, unlike an error from the step itself,
    // which is passed on below.
    if (!outcome)
        return std::unexpected(ended_text);
    return std::move(*outcome);
}

// For steps that have no result of their own: success says that the step ran, not that the window
// manager has already acted on it.
template <class F> WindowResult update(const std::shared_ptr<WindowShared>& shared, F op)
{
    return on_window(shared, [op = std::move(op)](WindowShared& window) mutable -> WindowResult {
        op(window);
        return {};
    });
}

// `change` runs before this returns, so it may capture the caller's locals by reference. The lock
// is for `requested_state`, which reads from other threads.
void requested(WindowShared& window, const std::function<void(WindowRequestedState&)>& change)
{
    std::lock_guard lock(window.state_mutex);
    change(window.requested);
}

void center_now(WindowShared& shared)
{
    GtkWindow* window = shared.window;
    // A window not on screen has no monitor to measure yet, so GTK is told to center it when it
    // appears.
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
    // Set by `set_inner_size` and dropped by `on_configure` once that very size is reported. After
    // a resize from 1000 by 700 to 800 by 600, centering at once thus counts with 800 by 600.
    if (shared.pending_size) {
        width = static_cast<int>(std::lround(shared.pending_size->width));
        height = static_cast<int>(std::lround(shared.pending_size->height));
    }
    // The work area leaves out panels and may not start at zero. With an area of 1920 by 1050 at
    // (0, 30), a window of 800 by 600 goes to x = 560 and y = 30 + 225 = 255. A window wider than
    // the area would give a negative offset; the clamp keeps its top left corner inside.
    gtk_window_move(window, area.x + std::max(0, (area.width - width) / 2),
        area.y + std::max(0, (area.height - height) / 2));
}

// Navigations wait for a clearing of browsing data that is still running, so that a page
// loaded after a clear never sees the cookies it cleared.
void after_clearing(WindowShared& window, detail::MainTask load)
{
    // The counter and the queue have no lock, so this must run on the main thread, as
    // `clear_finished` does. Waiting loads keep their order.
    if (window.clears_in_flight > 0)
        window.after_clear.push_back(std::move(load));
    else
        load();
}

void clear_finished(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes over the handle that `clear_browsing_data` allocated, and frees it on each return. It
    // keeps the state valid even if the window was destroyed while the clear was running.
    std::unique_ptr<std::shared_ptr<WindowShared>> shared(static_cast<std::shared_ptr<WindowShared>*>(data));
    // The error is not asked for: a clear that failed still counts as ended, so the waiting loads
    // are not held forever.
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
    auto& window = **shared;
    // With two clears running, the first to end takes the count from 2 to 1 and leaves the queue
    // alone; the second reaches 0 and releases it.
    if (--window.clears_in_flight > 0)
        return;
    // Taken out before the loop, so that the loads run from a list that nothing else changes.
    auto waiting = std::move(window.after_clear);
    window.after_clear.clear();
    for (auto& load : waiting) {
        // Tested before each load, because the loads hold a bare web view pointer that is valid
        // only while the window is open.
        if (window.open && window.webview)
            load();
    }
}

} // namespace

Window::Window(std::shared_ptr<detail::WindowShared> shared)
    : m_shared(std::move(shared))
{
}

// The reference points into the shared state, so it must not be kept beyond the last handle to the
// window.
const std::string& Window::label() const
{
    return m_shared->label;
}

// Answers without going to the main thread, so the window may close right after; the operations
// test again for themselves.
bool Window::is_open() const
{
    return m_shared->open;
}

// A copy taken under the lock, available even after the window has closed. It holds what was asked
// for, which can differ from what `is_maximized` or `snapshot` find.
WindowRequestedState Window::requested_state() const
{
    std::lock_guard lock(m_shared->state_mutex);
    return m_shared->requested;
}

WindowResult Window::show()
{
    return update(m_shared, [](WindowShared& window) {
        gtk_widget_show(GTK_WIDGET(window.window));
        requested(window, [](auto& state) { state.visible = true; });
    });
}

WindowResult Window::hide()
{
    return update(m_shared, [](WindowShared& window) {
        gtk_widget_hide(GTK_WIDGET(window.window));
        requested(window, [](auto& state) { state.visible = false; });
    });
}

// Presenting raises the window, and the grab then gives the keyboard to the page within it.
WindowResult Window::set_focus()
{
    return update(m_shared, [](WindowShared& window) {
        gtk_window_present(window.window);
        gtk_widget_grab_focus(GTK_WIDGET(window.webview));
    });
}

WindowResult Window::maximize()
{
    return update(m_shared, [](WindowShared& window) {
        gtk_window_maximize(window.window);
        requested(window, [](auto& state) { state.maximized = true; });
    });
}

WindowResult Window::unmaximize()
{
    return update(m_shared, [](WindowShared& window) {
        gtk_window_unmaximize(window.window);
        requested(window, [](auto& state) { state.maximized = false; });
    });
}

// Leaves no trace in the requested state; `snapshot` reports whether the window is minimized.
WindowResult Window::minimize()
{
    return update(m_shared, [](WindowShared& window) { gtk_window_iconify(window.window); });
}

WindowResult Window::set_fullscreen(bool on)
{
    return update(m_shared, [on](WindowShared& window) {
        if (on)
            gtk_window_fullscreen(window.window);
        else
            gtk_window_unfullscreen(window.window);
        requested(window, [on](auto& state) { state.fullscreen = on; });
    });
}

WindowResult Window::set_decorations(bool on)
{
    return update(m_shared, [on](WindowShared& window) {
        gtk_window_set_decorated(window.window, on);
        requested(window, [on](auto& state) { state.decorations = on; });
    });
}

WindowResult Window::set_resizable(bool on)
{
    return update(m_shared, [on](WindowShared& window) { gtk_window_set_resizable(window.window, on); });
}

WindowResult Window::set_title(std::string title)
{
    return update(m_shared, [title = std::move(title)](WindowShared& window) {
        gtk_window_set_title(window.window, title.c_str());
        requested(window, [&](auto& state) { state.title = title; });
    });
}

WindowResult Window::set_inner_size(Size size)
{
    // The negated form also refuses NaN. The check needs no widget, so a bad size is answered
    // without a trip to the main thread.
    if (!(size.width >= 1 && size.height >= 1))
        return std::unexpected(std::string("a window size must be at least 1 by 1"));
    return update(m_shared, [size](WindowShared& window) {
        gtk_window_resize(window.window, static_cast<int>(std::lround(size.width)),
            static_cast<int>(std::lround(size.height)));
        window.pending_size = size;
        requested(window, [size](auto& state) { state.inner_size = size; });
    });
}

WindowResult Window::set_min_inner_size(std::optional<Size> size)
{
    return update(m_shared, [size](WindowShared& window) {
        apply_min_size(window.window, size);
        requested(window, [size](auto& state) { state.min_inner_size = size; });
    });
}

WindowResult Window::center()
{
    return update(m_shared, [](WindowShared& window) { center_now(window); });
}

WindowResult Window::close()
{
    return update(m_shared, [](WindowShared& window) {
        // GTK ignores a close request for a window that was never realized, which would leave a
        // hidden window, and with it the event loop, running; such a window has no frame for the
        // window manager to ask, so it goes at once, with the same close-requested event.
        if (gtk_widget_get_realized(GTK_WIDGET(window.window))) {
            gtk_window_close(window.window);
            return;
        }
        // Destroying a widget sends no delete event, so the announcement is made by hand.
        emit_window_event(window, WindowEventKind::CloseRequested);
        // `on_destroy` runs inside this call and sets the widget pointers to null, so nothing
        // after it may use them.
        gtk_widget_destroy(GTK_WIDGET(window.window));
    });
}

std::expected<bool, std::string> Window::is_maximized()
{
    return on_window(m_shared, [](WindowShared& window) -> std::expected<bool, std::string> {
        return gtk_window_is_maximized(window.window);
    });
}

std::expected<bool, std::string> Window::is_visible()
{
    return on_window(m_shared, [](WindowShared& window) -> std::expected<bool, std::string> {
        return gtk_widget_get_visible(GTK_WIDGET(window.window));
    });
}

std::expected<bool, std::string> Window::is_focused()
{
    return on_window(m_shared, [](WindowShared& window) -> std::expected<bool, std::string> {
        return gtk_window_is_active(window.window);
    });
}

// In GTK's logical pixels, the unit `set_inner_size` takes. `snapshot` gives device pixels
// instead: 800 by 600 here is 1600 by 1200 there at scale 2.
std::expected<Size, std::string> Window::inner_size()
{
    return on_window(m_shared, [](WindowShared& window) -> std::expected<Size, std::string> {
        int width = 0, height = 0;
        gtk_window_get_size(window.window, &width, &height);
        return Size { static_cast<double>(width), static_cast<double>(height) };
    });
}

// Everything is read in one step on the main thread, so the values belong to the same moment.
// Positions and sizes are multiplied by the scale factor.
std::expected<WindowSnapshot, std::string> Window::snapshot()
{
    return on_window(m_shared, [](WindowShared& window) -> std::expected<WindowSnapshot, std::string> {
        GtkWidget* widget = GTK_WIDGET(window.window);
        WindowSnapshot shot;
        shot.scale_factor = gtk_widget_get_scale_factor(widget);
        const int scale = shot.scale_factor;
        const char* title = gtk_window_get_title(window.window);
        shot.title = title ? title : "";
        int width = 0, height = 0;
        gtk_window_get_size(window.window, &width, &height);
        shot.inner_size = { width * scale, height * scale };
        // Stands in until there is a surface to ask. A window that was never realized keeps this
        // size, and its positions and surface states stay as `WindowSnapshot` sets them.
        shot.outer_size = shot.inner_size;
        if (GdkWindow* surface = gtk_widget_get_window(widget)) {
            int x = 0, y = 0;
            // The origin is that of the content, while the frame extents below include the window
            // manager's borders and title bar.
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
        // The place of the web view within the window: under a menu bar 25 high, y is 25, reported
        // as 50 at scale 2.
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
    return update(m_shared, [](WindowShared& window) {
        // Decided from GTK's state and not from `requested`, so a window that the user maximized
        // by its title bar is restored.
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
    return update(m_shared, [](WindowShared& window) {
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(window.webview);
        // A toggle moves Closed to Opening, `on_devtools_opened` moves that to Open, and the next
        // toggle, or the user closing the tools, leads back to Closed. Three quick toggles open
        // the tools, ask for a close and take it back, so they stay open.
        switch (window.devtools) {
        case WindowShared::Devtools::Open:
            webkit_web_inspector_close(inspector);
            window.devtools = WindowShared::Devtools::Closed;
            return;
        case WindowShared::Devtools::Opening:
            // The tools asked the page's web process to stop at the debugger's next chance and are
            // still connecting to it; a close that meets them now can leave that process stopped
            // for good, with the script of every page it runs. So the close waits until they
            // have opened, and a second toggle before then takes it back.
            window.devtools_close_waiting = !window.devtools_close_waiting;
            return;
        case WindowShared::Devtools::Closed:
            break;
        }
        WebKitSettings* settings = webkit_web_view_get_settings(window.webview);
        // WebKit does not show its inspector while this setting is off.
        if (!webkit_settings_get_enable_developer_extras(settings))
            webkit_settings_set_enable_developer_extras(settings, TRUE);
        // Connected once per window; connecting at each opening would run the handlers several
        // times for one signal.
        if (!window.devtools_watched) {
            detail::connect_devtools_signals(window, inspector);
            window.devtools_watched = true;
        }
        // Set before the tools are shown, because `on_devtools_opened` ignores a signal that
        // arrives in any other state.
        window.devtools = WindowShared::Devtools::Opening;
        window.devtools_close_waiting = false;
        webkit_web_inspector_show(inspector);
    });
}

std::expected<std::string, std::string> Window::url()
{
    return on_window(m_shared, [](WindowShared& window) -> std::expected<std::string, std::string> {
        // Null before the first load, which becomes an empty string.
        const char* uri = webkit_web_view_get_uri(window.webview);
        return std::string(uri ? uri : "");
    });
}

WindowResult Window::navigate(const std::string& address)
{
    // A relative address such as `page.html` has no scheme and is refused here. Success means that
    // the load was started or queued; its own failure reaches the `on_load_failed` hooks.
    if (!g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, nullptr))
        return std::unexpected(detail::concat("not an absolute address: ", address));
    return update(m_shared, [address](WindowShared& window) {
        // The bare pointer is enough: the load runs at once, or from `clear_finished`, which first
        // checks that the web view still exists.
        after_clearing(
            window, [view = window.webview, address] { webkit_web_view_load_uri(view, address.c_str()); });
    });
}

WindowResult Window::load_html(const std::string& html)
{
    return update(m_shared, [html](WindowShared& window) {
        // Without a base address, relative links in `html` have nothing to resolve against.
        after_clearing(window,
            [view = window.webview, html] { webkit_web_view_load_html(view, html.c_str(), nullptr); });
    });
}

WindowResult Window::eval(const std::string& script)
{
    return update(m_shared, [script](WindowShared& window) {
        // Nothing waits for the script: with no callback, its result and its errors are dropped.
        // The explicit length passes on the whole string, even with a zero byte inside.
        webkit_web_view_evaluate_javascript(window.webview, script.c_str(),
            static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

WindowResult Window::clear_browsing_data()
{
    // The step gets a plain reference, but the clear outlives it and needs a handle of its own to
    // pass on.
    auto shared = m_shared;
    return update(m_shared, [shared](WindowShared& window) {
        auto app = window.app.lock();
        if (!app)
            return;
        // Counted before the clear starts and taken back once in `clear_finished`; navigations
        // asked for in between wait.
        ++window.clears_in_flight;
        WebKitWebsiteDataManager* manager
            = webkit_web_context_get_website_data_manager(app->web_context.get());
        // A time span of 0 clears data of any age. The new handle belongs to `clear_finished`,
        // which deletes it.
        webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, clear_finished,
            new std::shared_ptr<WindowShared>(shared));
    });
}

// Listeners are called in the order they were added and stay until the window is destroyed. One
// added from within a listener hears the next event, not the current one, because
// `emit_window_event` goes through a copy.
WindowResult Window::on_event(WindowEventListener listener)
{
    return update(m_shared, [listener = std::move(listener)](WindowShared& window) {
        window.event_listeners.push_back(listener);
    });
}

// A load that failed does not reach these hooks, nor does one that ended before the hook was
// added.
WindowResult Window::on_load_finished(LoadFinishedHook hook)
{
    return update(m_shared,
        [hook = std::move(hook)](WindowShared& window) { window.load_finished_hooks.push_back(hook); });
}

// A failure goes to each hook, even after one has answered Handled; a single such answer is enough
// to keep the engine from its own handling.
WindowResult Window::on_load_failed(LoadFailedHook hook)
{
    return update(m_shared,
        [hook = std::move(hook)](WindowShared& window) { window.load_failed_hooks.push_back(hook); });
}

WindowResult Window::with_webview(WebviewHook hook)
{
    auto shared = m_shared;
    // An early answer for the caller; the window can still close before the posted step runs, so
    // that step tests again.
    if (!shared->open)
        return std::unexpected(closed_text);
    bool queued = detail::post_to_main([shared, hook = std::move(hook)] {
        if (shared->open && shared->webview)
            hook(shared->webview);
    });
    // Success means that the hook was queued. It has usually not run yet, and it is dropped
    // silently if the window closes first.
    if (!queued)
        return std::unexpected(ended_text);
    return {};
}

} // namespace framework

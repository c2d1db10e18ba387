#include "framework/detail/window_signals.h"

#include "framework/detail/app_shared.h"
#include "framework/detail/engine/tls_trust.h"
#include "framework/detail/engine/web_error_status.h"
#include "framework/detail/main_thread.h"
#include "framework/detail/window_construction.h"
#include "platform/glib/owned.h"

#include <cstdio>

namespace framework::detail {

WindowShared* shared_of(gpointer data)
{
    return static_cast<WindowShared*>(data);
}

void emit_window_event(WindowShared& window, WindowEventKind kind)
{
    auto listeners = window.event_listeners;
    // A listener's failure is its own; the others still hear the event.
    for (auto& listener : listeners)
        detail::call_guarded("window event listener failed", [&] { listener(WindowEvent { kind }); });
}

namespace {

// A shared handle of a window from the one its signal handlers get.
std::shared_ptr<WindowShared> retain_shared(WindowShared& window)
{
    return detail::window_of_webview(window.webview);
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data)
{
    emit_window_event(*shared_of(data), WindowEventKind::Focused);
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data)
{
    emit_window_event(*shared_of(data), WindowEventKind::Unfocused);
    return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data)
{
    auto& window = *shared_of(data);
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
    emit_window_event(*shared_of(data), WindowEventKind::CloseRequested);
    return FALSE;
}

void on_destroy(GtkWidget*, gpointer data)
{
    auto& window = *shared_of(data);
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
    auto& window = *shared_of(data);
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
    auto& window = *shared_of(data);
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

// A refused certificate ends the load like an unreachable server, and the page sees no more than
// its status; this line tells the two apart. The address goes without its user information,
// query and fragment, where an address may carry a secret (a one-time sign-in ticket).
void report_refused_certificate(GUri* uri, GTlsCertificateFlags errors)
{
    constexpr auto hidden
        = static_cast<GUriHideFlags>(G_URI_HIDE_USERINFO | G_URI_HIDE_QUERY | G_URI_HIDE_FRAGMENT);
    platform::GCharPtr address(uri ? g_uri_to_string_partial(uri, hidden) : nullptr);
    platform::GCharPtr flags(g_flags_to_string(G_TYPE_TLS_CERTIFICATE_FLAGS, errors));
    std::fprintf(stderr, "tls: the certificate of %s was refused (%s)\n",
        address ? address.get() : "an unreadable address", flags.get());
}

gboolean on_tls_errors(WebKitWebView*, gchar* failing_uri, GTlsCertificate* certificate,
    GTlsCertificateFlags errors, gpointer data)
{
    auto& window = *shared_of(data);
    auto app = window.app.lock();
    platform::GOwned<GUri, g_uri_unref> uri(
        failing_uri ? g_uri_parse(failing_uri, G_URI_FLAGS_NONE, nullptr) : nullptr);
    std::string host = uri && g_uri_get_host(uri.get()) ? g_uri_get_host(uri.get()) : "";
    if (app && detail::accept_if_trusted(app->web_context.get(), app->extra_trust, certificate, host)) {
        // The refused load still ends (with no address) after this handler; the same address is
        // loaded again once it has, and that end is not reported as a finished load.
        window.load_failed = true;
        auto shared = retain_shared(window);
        detail::post_to_main([shared, address = std::string(failing_uri)] {
            if (shared->open && shared->webview)
                webkit_web_view_load_uri(shared->webview, address.c_str());
        });
        return TRUE;
    }
    report_refused_certificate(uri.get(), errors);
    window.pending_tls_status = detail::tls_error_status(errors);
    return FALSE;
}

// The engine opens the tools, in a window of their own or attached to the web view, once they
// have connected to the page; only from then on may they be closed.
gboolean on_devtools_opened(WebKitWebInspector*, gpointer data)
{
    auto& window = *shared_of(data);
    if (window.devtools != WindowShared::Devtools::Opening)
        return FALSE;
    window.devtools = WindowShared::Devtools::Open;
    if (window.devtools_close_waiting) {
        window.devtools_close_waiting = false;
        // Not from inside the engine's own opening, which goes on after this signal.
        detail::post_to_main([shared = retain_shared(window)] {
            if (!shared || !shared->open || !shared->webview
                || shared->devtools != WindowShared::Devtools::Open)
                return;
            webkit_web_inspector_close(webkit_web_view_get_inspector(shared->webview));
            shared->devtools = WindowShared::Devtools::Closed;
        });
    }
    return FALSE;
}

void on_devtools_closed(WebKitWebInspector*, gpointer data)
{
    auto& window = *shared_of(data);
    window.devtools = WindowShared::Devtools::Closed;
    window.devtools_close_waiting = false;
}

} // namespace

void connect_window_signals(WindowShared& shared)
{
    GtkWindow* window = shared.window;
    WebKitWebView* view = shared.webview;
    WindowShared* raw = &shared;
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), raw);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), raw);
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), raw);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), raw);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), raw);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), raw);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), raw);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), raw);
}

void connect_devtools_signals(WindowShared& window, WebKitWebInspector* inspector)
{
    g_signal_connect(inspector, "open-window", G_CALLBACK(on_devtools_opened), &window);
    g_signal_connect(inspector, "attach", G_CALLBACK(on_devtools_opened), &window);
    g_signal_connect(inspector, "closed", G_CALLBACK(on_devtools_closed), &window);
}

} // namespace framework::detail

#pragma once

// A window of the application and its one web view. `Window` is a shared handle: copy it freely
// and use it from any thread. Every operation is carried to the main thread (the thread that runs
// the event loop); called on the main thread it runs at once, called elsewhere it waits for the
// main thread to run it and returns its outcome. Do not call a waiting operation from a thread
// that the main thread is itself waiting for.
//
// Once the window has been closed, every operation fails with the text "the window is closed"
// and nothing happens.

#include "framework/web_error_status.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace framework {

namespace detail {
struct WindowShared;
}

// Logical pixels: GTK scales them by the screen's factor.
struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// What a new window shows first: an external address (http, https, ...) as given, or a path of
// the application's built-in assets, served on the application's own origin.
struct WindowLocation {
    enum class Kind { External, App };
    Kind kind = Kind::App;
    std::string address; // an absolute address, or an asset path such as "index.html"

    static WindowLocation external(std::string address) { return { Kind::External, std::move(address) }; }
    static WindowLocation app(std::string path) { return { Kind::App, std::move(path) }; }
};

struct WindowOptions {
    std::string label; // unique among open windows; also the label of its web view
    WindowLocation location = WindowLocation::app("index.html");
    std::string title;
    Size inner_size { 800, 600 };
    std::optional<Size> min_inner_size;
    bool maximized = false;
    bool visible = true;
    bool focus = true; // take the input focus when shown
    bool decorations = true;
    bool resizable = true;
    bool fullscreen = false;
    bool center = false;
    // Run at document start in the top-level frame only, in this order, after the application's
    // global page scripts and before the page's own scripts.
    std::vector<std::string> start_scripts;
};

// What the window was asked to be, kept by the framework as options and operations arrive.
// What the window manager made of it is read from the display server, not from here.
struct WindowRequestedState {
    std::string label;
    bool maximized = false;
    bool visible = false;
    bool fullscreen = false;
    bool decorations = true;
    Size inner_size;
    std::optional<Size> min_inner_size;
    std::string title;
};

// Whole device pixels on the screen.
struct PixelPoint {
    int x = 0;
    int y = 0;
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

// What the display server shows of a window at one moment, in device pixels (logical pixels
// times the scale factor).
struct WindowSnapshot {
    std::string title;
    PixelPoint inner_position; // the content area's top left corner on the screen
    PixelPoint outer_position; // the frame's, window manager's decoration included
    PixelSize inner_size;
    PixelSize outer_size;
    PixelPoint webview_position; // within the window's content area
    PixelSize webview_size;
    int scale_factor = 1;
    bool always_on_top = false;
    bool closable = true;
    bool decorated = true;
    bool enabled = true;
    bool focused = false;
    bool fullscreen = false;
    bool maximized = false;
    bool minimized = false;
    bool resizable = true;
    bool visible = false;
};

enum class WindowEventKind { Focused, Unfocused, Resized, Moved, CloseRequested, Destroyed };

struct WindowEvent {
    WindowEventKind kind;
};

// A navigation of the top-level frame that failed, with the web-error status that pages of this
// application see for it on every platform.
struct LoadFailure {
    std::string address;
    WebErrorStatus web_error_status = WebErrorStatus::Unknown;
    std::string message; // the engine's own description
};

// A hook's answer: Handled keeps the engine's own error page away.
enum class LoadFailureAction { Default, Handled };

using WindowEventListener = std::function<void(const WindowEvent&)>;
using LoadFinishedHook = std::function<void(const std::string& address)>;
using LoadFailedHook = std::function<LoadFailureAction(const LoadFailure&)>;
using WebviewHook = std::function<void(WebKitWebView*)>;

using WindowResult = std::expected<void, std::string>;

class Window {
public:
    explicit Window(std::shared_ptr<detail::WindowShared> shared);

    // Any thread; never waits.
    const std::string& label() const;
    // Any thread; never waits. False once the window has been destroyed.
    bool is_open() const;
    // Any thread; never waits.
    WindowRequestedState requested_state() const;

    // Any thread (carried to the main thread, see the top of this file).
    WindowResult show();
    WindowResult hide();
    WindowResult set_focus();
    WindowResult maximize();
    WindowResult unmaximize();
    WindowResult minimize();
    WindowResult set_fullscreen(bool on);
    WindowResult set_decorations(bool on);
    WindowResult set_resizable(bool on);
    WindowResult set_title(std::string title);
    WindowResult set_inner_size(Size size);
    WindowResult set_min_inner_size(std::optional<Size> size);
    // Centres the window on the monitor it is on.
    WindowResult center();
    // Closes as the user would; the window is destroyed and its label freed.
    WindowResult close();
    std::expected<bool, std::string> is_maximized();
    std::expected<bool, std::string> is_visible();
    std::expected<bool, std::string> is_focused();
    std::expected<Size, std::string> inner_size();
    std::expected<WindowSnapshot, std::string> snapshot();
    // Maximises a window that is not maximised, and restores one that is.
    WindowResult toggle_maximize();
    // Opens the engine's developer tools for this window's web view, or closes them when they
    // are open. A close asked for while they are still opening takes effect once they have
    // opened. The engine's developer extras are switched on by the first opening only.
    WindowResult toggle_devtools();

    // The top-level document's current address.
    std::expected<std::string, std::string> url();
    // Loads an absolute address; a text that does not parse as one is refused.
    WindowResult navigate(const std::string& address);
    // Shows an HTML document with no base address: its origin is neither http nor https.
    WindowResult load_html(const std::string& html);
    // Runs a script in the top-level frame of the current document; its result is not awaited.
    WindowResult eval(const std::string& script);
    // Clears the browsing data (cookies, storage, caches) of the engine data that every window
    // shares. A later navigate or load_html on this window waits until the clearing has ended.
    WindowResult clear_browsing_data();

    // Registration from any thread; the listeners and hooks then run on the main thread.
    WindowResult on_event(WindowEventListener listener);
    // A top-level load that ended without failing.
    WindowResult on_load_finished(LoadFinishedHook hook);
    // A top-level load that failed (also one cancelled by another navigation, status 14).
    // When any hook answers Handled, the engine shows no error page of its own.
    WindowResult on_load_failed(LoadFailedHook hook);
    // Runs `hook` on the main thread with the platform web view: the way to reach the engine for
    // what this handle does not offer. Does not wait for the hook.
    WindowResult with_webview(WebviewHook hook);

    const std::shared_ptr<detail::WindowShared>& shared() const { return m_shared; }

private:
    std::shared_ptr<detail::WindowShared> m_shared;
};

} // namespace framework

#pragma once

// The signals of a window and of its web view: focus, size and place, the close request and the
// end of the window, and the web view's loads and their failures, each passed on to the window's
// listeners and hooks. Main thread.

#include "framework/window.h"

#include <glib.h>
#include <webkit2/webkit2.h>

namespace framework::detail {

struct WindowShared;

// Main thread. Connects every handler to the window's widgets, which hold `window` for as long as
// they live.
void connect_window_signals(WindowShared& window);

// Main thread. Follows the developer tools of the window's web view: they count as open once
// the engine has opened them (in a window of their own or attached), and as closed when they
// close, also when the user closes them from their own window; a close asked for while they
// were opening is carried out then.
void connect_devtools_signals(WindowShared& window, WebKitWebInspector* inspector);

// Main thread. The window that a handler of its signals is given as its data.
WindowShared* shared_of(gpointer data);

// Main thread. Tells every listener of the window of `kind`.
void emit_window_event(WindowShared& window, WindowEventKind kind);

} // namespace framework::detail

#pragma once

// What the X server and its window manager made of a window: state, frame, size, place and
// focus, read from the server rather than from the toolkit that asked for them.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

struct XWindowState {
    unsigned long id = 0;
    bool viewable = false;
    bool maximized = false; // both vertically and horizontally
    bool fullscreen = false;
    bool focused = false; // the window manager's active window
    // The frame the window manager drew around it (_NET_FRAME_EXTENTS); all 0 without one.
    int frame_left = 0, frame_right = 0, frame_top = 0, frame_bottom = 0;
    bool framed() const { return frame_left + frame_right + frame_top + frame_bottom > 0; }
    // The client area: its size, and its place on the root window.
    int x = 0, y = 0, width = 0, height = 0;
};

struct XScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// Any thread. The top-level window of process `pid` titled `title` (_NET_WM_NAME) on the
// display named by DISPLAY, or nullopt when there is none.
std::optional<XWindowState> x_window_titled(int pid, const std::string& title);

// Any thread. The window manager's work area on the first screen (_NET_WORKAREA).
XScreenArea x_work_area();

// Waits until the window titled `title` exists and satisfies `match`, or `limit` has passed;
// gives the last state seen (nullopt when the window was never there).
std::optional<XWindowState> wait_for_x_window(int pid, const std::string& title,
    const std::function<bool(const XWindowState&)>& match,
    std::chrono::milliseconds limit = std::chrono::seconds(20));

// Waits until process `pid` has no window titled `title`; false when one is still there.
bool wait_for_no_x_window(
    int pid, const std::string& title, std::chrono::milliseconds limit = std::chrono::seconds(20));

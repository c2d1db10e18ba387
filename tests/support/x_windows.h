#pragma once

// What the X server knows of a process's windows, read from the server itself rather than from
// the toolkit that asked for them.

#include <chrono>
#include <vector>

struct XClientWindow {
    unsigned long id = 0;
    bool viewable = false; // mapped, and all its ancestors too
};

// Any thread. Every window of the display named by DISPLAY whose _NET_WM_PID is `pid`, however
// deep in the tree (a window manager reparents the windows it frames).
std::vector<XClientWindow> x_windows_of_process(int pid);

// Any thread. Waits until a window of `pid` is viewable; false when the time ran out first.
// Mapping is the window manager's answer to a show, so it comes a little after the show.
bool wait_for_viewable_window(int pid, std::chrono::milliseconds limit);

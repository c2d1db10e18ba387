#pragma once

// What the X server knows of a process's windows, read from the server itself rather than from
// the toolkit that asked for them.

#include <vector>

struct XClientWindow {
    unsigned long id = 0;
    bool viewable = false; // mapped, and all its ancestors too
};

// Any thread. Every window of the display named by DISPLAY whose _NET_WM_PID is `pid`, however
// deep in the tree (a window manager reparents the windows it frames).
std::vector<XClientWindow> x_windows_of_process(int pid);

#pragma once

// The shell's watcher threads are plain threads with the default stack, never joined: each
// ends by itself, and the process may end while one still sleeps.

#include <functional>

namespace platform {

// Any thread. Starts `body` on a new thread and lets it go. A thread that cannot be started is
// a broken invariant: the program aborts with "failed to spawn thread: " and the system's error.
void spawn_detached_thread(std::move_only_function<void()> body);

} // namespace platform

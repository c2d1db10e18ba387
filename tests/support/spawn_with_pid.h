#pragma once

// Starting a GSubprocess and knowing its process id however soon it ends. GLib reaps a child
// on a thread of its own and forgets its id from then on, so asking the GSubprocess for it right
// after the start may already give nothing for a program that ends at once.

#include <gio/gio.h>

namespace test_support {

enum class ProcessGroup { Inherited, Own };

struct Spawned {
    GSubprocess* child = nullptr; // null when the start failed, with `error` set
    int pid = 0;
};

// Starts `argv` with `launcher`, whose child setup this replaces. With `ProcessGroup::Own` the
// child leads a process group of its own, whose id is `pid`.
Spawned spawn_with_pid(
    GSubprocessLauncher* launcher, const char* const* argv, ProcessGroup group, GError** error);

} // namespace test_support

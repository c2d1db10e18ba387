#include "tests/support/spawn_with_pid.h"

#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace test_support {

namespace {

// A page shared with the child across the fork: the child writes into it before it runs the
// program, and the start returns only once the program runs (or failed to), so the parent reads
// it after the write.
struct SharedPage {
    int pid;
    bool own_group;
};

// Runs in the child between fork and exec, so only async-signal-safe calls.
void note_own_pid(gpointer data)
{
    auto* page = static_cast<SharedPage*>(data);
    if (page->own_group)
        setpgid(0, 0);
    page->pid = getpid();
}

} // namespace

Spawned spawn_with_pid(
    GSubprocessLauncher* launcher, const char* const* argv, ProcessGroup group, GError** error)
{
    void* memory
        = mmap(nullptr, sizeof(SharedPage), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        g_set_error_literal(
            error, G_IO_ERROR, G_IO_ERROR_FAILED, "cannot map a page to share with the child");
        return {};
    }
    auto* page = new (memory) SharedPage { 0, group == ProcessGroup::Own };
    g_subprocess_launcher_set_child_setup(launcher, note_own_pid, page, nullptr);
    Spawned spawned;
    spawned.child = g_subprocess_launcher_spawnv(launcher, argv, error);
    spawned.pid = page->pid;
    g_subprocess_launcher_set_child_setup(launcher, nullptr, nullptr, nullptr);
    munmap(memory, sizeof(SharedPage));
    return spawned;
}

} // namespace test_support

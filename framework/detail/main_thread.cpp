/*
 * Queues tasks from any thread as GLib sources on the default main context, where each runs with
 * its exceptions caught. One mutex guards the open flag: adopting the main thread opens the queue,
 * and closing it makes later posts fail.
 */
#include "framework/detail/main_thread.h"

#include "platform/glib/owned.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <glib.h>
#include <thread>

namespace framework::detail {

namespace {

std::atomic<std::thread::id> main_thread_id {};
std::mutex queue_mutex;
bool queue_open = true;

gboolean run_task(gpointer data)
{
    run_guarded(*static_cast<MainTask*>(data), "main-thread task failed");
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data)
{
    delete static_cast<MainTask*>(data);
}

} // namespace

void report_escaped_exception(const char* what, const char* message)
{
    if (message)
        std::fprintf(stderr, "%s: %s\n", what, message);
    else
        std::fprintf(stderr, "%s\n", what);
}

void adopt_main_thread()
{
    main_thread_id = std::this_thread::get_id();
    std::lock_guard lock(queue_mutex);
    queue_open = true;
}

bool on_main_thread()
{
    return main_thread_id.load() == std::this_thread::get_id();
}

bool post_to_main(MainTask task)
{
    // Held until the source is attached, so a post that saw the queue open is queued before
    // close_main_queue starts its last drain.
    std::lock_guard lock(queue_mutex);
    if (!queue_open)
        return false;
    platform::GOwned<GSource, g_source_unref> source(g_idle_source_new());
    g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
    g_source_set_callback(source.get(), run_task, new MainTask(std::move(task)), free_task);
    g_source_attach(source.get(), g_main_context_default());
    return true;
}

bool run_on_main(MainTask task)
{
    if (!on_main_thread())
        return post_to_main(std::move(task));
    task();
    return true;
}

void close_main_queue()
{
    {
        std::lock_guard lock(queue_mutex);
        queue_open = false;
    }
    // Runs without the lock, since a task may itself post and would otherwise block on the mutex.
    while (g_main_context_iteration(g_main_context_default(), FALSE)) { }
}

} // namespace framework::detail

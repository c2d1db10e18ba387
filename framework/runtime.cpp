#include "framework/runtime.h"

#include "framework/detail/main_thread.h"
#include "platform/glib/owned.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <glib.h>
#include <memory>

namespace framework {

namespace detail {

// Two GLib pools: the workers sized to the processors, the blocking pool wide, because its jobs
// spend their time waiting rather than computing.
struct RuntimePools {
    GThreadPool* workers = nullptr;
    GThreadPool* blocking = nullptr;

    RuntimePools()
    {
        workers = g_thread_pool_new(run, nullptr, std::max(2u, g_get_num_processors()), FALSE, nullptr);
        blocking = g_thread_pool_new(run, nullptr, 64, FALSE, nullptr);
    }

    ~RuntimePools()
    {
        // Detached tasks may still be running at exit. The pools are not joined, so that an
        // endless task cannot hold the exit: each finishes the tasks it was given and frees
        // itself after the last one.
        g_thread_pool_free(workers, FALSE, FALSE);
        g_thread_pool_free(blocking, FALSE, FALSE);
    }

    static void run(gpointer data, gpointer)
    {
        std::unique_ptr<Task> task(static_cast<Task*>(data));
        detail::run_guarded(*task, "runtime task failed");
    }

    static void push(GThreadPool* pool, Task task)
    {
        auto* data = new Task(std::move(task));
        GError* raw_error = nullptr;
        bool pushed = g_thread_pool_push(pool, data, &raw_error);
        platform::GErrorPtr error(raw_error);
        if (!pushed) {
            std::fprintf(stderr, "runtime could not start a task: %s\n", error ? error->message : "unknown");
            // Dropping the task tells a waiting job that it did not complete.
            delete data;
        }
    }
};

std::shared_ptr<RuntimePools> make_runtime_pools()
{
    return std::make_shared<RuntimePools>();
}

} // namespace detail

Runtime::Runtime(std::shared_ptr<detail::RuntimePools> pools)
    : m_pools(std::move(pools))
{
}

void Runtime::spawn(Task task) const
{
    detail::RuntimePools::push(m_pools->workers, std::move(task));
}

void Runtime::spawn_blocking_task(Task task) const
{
    detail::RuntimePools::push(m_pools->blocking, std::move(task));
}

} // namespace framework

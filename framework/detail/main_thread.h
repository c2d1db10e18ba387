#pragma once

// Carrying work to the main thread, the one thread that touches GTK and WebKit.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace framework::detail {

using MainTask = std::move_only_function<void()>;

// Any thread. Writes one line to standard error: `what`, and the exception's text if known.
void report_escaped_exception(const char* what, const char* message);

// Any thread. Runs `work`, writing an escaping exception to standard error as one line headed
// `what`, so that none unwinds into a GLib loop, a pool or the engine.
template <class F> void call_guarded(const char* what, F&& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        report_escaped_exception(what, error.what());
    } catch (...) {
        report_escaped_exception(what, nullptr);
    }
}

inline void run_guarded(std::move_only_function<void()>& task, const char* what)
{
    call_guarded(what, task);
}

// Any thread. Marks the calling thread as the main thread; called once by the builder.
void adopt_main_thread();
// Any thread.
bool on_main_thread();

// Any thread. Queues `task` on the main loop and returns at once. Returns false (dropping the
// task unrun) once the main loop has shut down.
bool post_to_main(MainTask task);

// Any thread. Runs `task` at once on the main thread, or queues it there from elsewhere.
bool run_on_main(MainTask task);

// Main thread, after the loop has ended: refuses further posts and runs what is still queued,
// so that no thread stays blocked in call_on_main.
void close_main_queue();

// Any thread. Runs `work` on the main thread and returns its value: at once when called there,
// otherwise by posting it and waiting. nullopt when the main loop has shut down.
template <class F> auto call_on_main(F work) -> std::optional<std::invoke_result_t<F&>>
{
    using R = std::invoke_result_t<F&>;
    static_assert(!std::is_void_v<R>, "return a value, or use post_to_main");
    if (on_main_thread())
        return work();

    struct Waiter {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<R> value;
    };
    auto waiter = std::make_shared<Waiter>();
    // The guard wakes the caller also when the task is dropped unrun.
    struct Wake {
        std::shared_ptr<Waiter> waiter;
        ~Wake()
        {
            if (!waiter)
                return;
            std::lock_guard lock(waiter->mutex);
            waiter->finished = true;
            waiter->done.notify_all();
        }
        Wake(std::shared_ptr<Waiter> w)
            : waiter(std::move(w))
        {
        }
        Wake(Wake&&) = default;
    };
    bool posted = post_to_main([work = std::move(work), wake = Wake(waiter)]() mutable {
        auto value = work();
        std::lock_guard lock(wake.waiter->mutex);
        wake.waiter->value.emplace(std::move(value));
    });
    if (!posted)
        return std::nullopt;
    std::unique_lock lock(waiter->mutex);
    waiter->done.wait(lock, [&] { return waiter->finished; });
    return std::move(waiter->value);
}

} // namespace framework::detail

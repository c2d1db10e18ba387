#pragma once

// The application's async runtime: a pool of worker threads for asynchronous commands and a
// separate, larger pool for blocking jobs (waits on locks, network calls, child processes), so
// that blocking work never starves the workers. Both pools are GLib thread pools.
//
// Tasks are detached: nothing cancels them. A task must not let an exception escape; one that
// does is caught at the pool's edge and written to standard error as one line.

#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace framework {

namespace detail {
struct RuntimePools;
// Any thread. The two pools of one runtime; the application makes one at build.
std::shared_ptr<RuntimePools> make_runtime_pools();
} // namespace detail

using Task = std::move_only_function<void()>;

// A blocking job's outcome did not arrive: the job threw, or its pool shut down before it ran.
enum class JobFailure { NotCompleted };

namespace detail {

template <class T> struct JobState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<T> value;
};

template <> struct JobState<void> {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<bool> value;
};

// Marks the job finished, without a value, when the task is dropped before it gave one.
template <class T> struct JobCompletion {
    std::shared_ptr<JobState<T>> state;
    JobCompletion(std::shared_ptr<JobState<T>> s)
        : state(std::move(s))
    {
    }
    JobCompletion(JobCompletion&&) = default;
    JobCompletion& operator=(JobCompletion&&) = default;
    ~JobCompletion()
    {
        if (!state)
            return;
        std::lock_guard lock(state->mutex);
        if (!state->finished) {
            state->finished = true;
            state->done.notify_all();
        }
    }
    template <class V> void finish(V&& v)
    {
        std::lock_guard lock(state->mutex);
        state->value.emplace(std::forward<V>(v));
        state->finished = true;
        state->done.notify_all();
    }
};

} // namespace detail

// The handle of one blocking job. Copyable; any thread may wait.
template <class T> class Job {
public:
    explicit Job(std::shared_ptr<detail::JobState<T>> state)
        : m_state(std::move(state))
    {
    }

    // Any thread but the job's own. Blocks until the job has ended.
    std::expected<T, JobFailure> wait() const
    {
        std::unique_lock lock(m_state->mutex);
        m_state->done.wait(lock, [&] { return m_state->finished; });
        if (!m_state->value)
            return std::unexpected(JobFailure::NotCompleted);
        if constexpr (std::is_void_v<T>)
            return {};
        else
            return *m_state->value;
    }

private:
    std::shared_ptr<detail::JobState<T>> m_state;
};

class Runtime {
public:
    explicit Runtime(std::shared_ptr<detail::RuntimePools> pools);

    // Any thread. Runs `task` on a worker thread.
    void spawn(Task task) const;
    // Any thread. Runs `task` on the blocking pool.
    void spawn_blocking_task(Task task) const;

    // Any thread. Runs `job` on the blocking pool; the handle waits for its value.
    template <class F> auto spawn_blocking(F job) const -> Job<std::invoke_result_t<F&>>
    {
        using T = std::invoke_result_t<F&>;
        auto state = std::make_shared<detail::JobState<T>>();
        spawn_blocking_task([job = std::move(job), completion = detail::JobCompletion<T>(state)]() mutable {
            if constexpr (std::is_void_v<T>) {
                job();
                completion.finish(true);
            } else {
                completion.finish(job());
            }
        });
        return Job<T>(std::move(state));
    }

private:
    std::shared_ptr<detail::RuntimePools> m_pools;
};

} // namespace framework

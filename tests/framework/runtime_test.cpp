/*
 * Exercises the runtime's two ways to start work. A blocking job hands its value or its failure
 * back through wait(), and latches hold the workers to show that blocking jobs do not depend on
 * them. Each test builds a runtime of its own.
 */
#include "framework/runtime.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <thread>

namespace {

framework::Runtime make_runtime()
{
    return framework::Runtime(framework::detail::make_runtime_pools());
}

TEST(Runtime, BlockingJobGivesItsValue)
{
    auto runtime = make_runtime();
    auto caller = std::this_thread::get_id();
    // The job gives 42 only on a thread other than the caller's; run in place it would give -1 and
    // fail the check below.
    auto job = runtime.spawn_blocking([caller] { return std::this_thread::get_id() != caller ? 42 : -1; });
    auto outcome = job.wait();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, 42);
    auto nothing = runtime.spawn_blocking([] {});
    EXPECT_TRUE(nothing.wait());
}

TEST(Runtime, JobThatThrowsDidNotComplete)
{
    auto runtime = make_runtime();
    auto job = runtime.spawn_blocking([]() -> int { throw std::runtime_error("job failed"); });
    auto outcome = job.wait();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), framework::JobFailure::NotCompleted);
}

// The blocking pool is not the worker pool: with every worker waiting for a blocking job, that
// job still runs. If both shared one pool this test would never end.
TEST(Runtime, BlockingJobsRunWhileEveryWorkerWaits)
{
    auto runtime = make_runtime();
    const unsigned workers = std::max(2u, g_get_num_processors());
    std::latch started(workers);
    std::latch released(1);
    std::latch finished(workers);
    for (unsigned i = 0; i < workers; ++i) {
        runtime.spawn([&] {
            started.count_down();
            released.wait();
            finished.count_down();
        });
    }
    // Returns only once all the jobs run at the same time, since each one then holds its thread
    // until `released` opens.
    started.wait();
    auto job = runtime.spawn_blocking([&] {
        released.count_down();
        return true;
    });
    EXPECT_TRUE(job.wait().value_or(false));
    // The jobs use the latches by reference, so the test waits for the last count before they go
    // out of scope.
    finished.wait();
}

} // namespace

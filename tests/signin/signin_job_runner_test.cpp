// How the sign-in commands wait for their blocking jobs: the outcome reaches what comes next,
// on the blocking pool, and a job that does not complete becomes "worker".

#include "framework/runtime.h"
#include "src/signin/signin_job_runner.h"

#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

TEST(SigninJobRunner, HandsOnTheOutcomeOrWorker)
{
    framework::Runtime runtime(framework::detail::make_runtime_pools());
    struct {
        const char* name;
        shell::SigninJob job;
        shell::SigninOutcome expected;
    } cases[] = {
        { "true", [] { return shell::SigninOutcome(true); }, true },
        { "false", [] { return shell::SigninOutcome(false); }, false },
        { "a word", [] { return shell::SigninOutcome(std::unexpected("busy")); }, std::unexpected("busy") },
        { "a job that throws", []() -> shell::SigninOutcome { throw std::runtime_error("no"); },
            std::unexpected("worker") },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<std::pair<shell::SigninOutcome, std::thread::id>> seen;
        auto future = seen.get_future();
        int calls = 0;
        shell::run_signin_job(runtime, std::move(c.job), [&](shell::SigninOutcome outcome) {
            ++calls;
            seen.set_value({ outcome, std::this_thread::get_id() });
        });
        auto [outcome, thread] = future.get();
        EXPECT_EQ(outcome, c.expected);
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(calls, 1);
    }
}

} // namespace

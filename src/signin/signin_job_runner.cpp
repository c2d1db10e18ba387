#include "src/signin/signin_job_runner.h"

#include <optional>
#include <utility>

namespace shell {

namespace {

// Holds what the command does next until the job's outcome arrives; dropped without one (the
// pool could not take the task), it hands on "worker", so that no page waits for ever.
class PendingOutcome {
public:
    explicit PendingOutcome(SigninOutcomeHandler then)
        : m_then(std::move(then))
    {
    }
    PendingOutcome(PendingOutcome&& other) noexcept
        : m_then(std::exchange(other.m_then, nullptr))
    {
    }
    PendingOutcome& operator=(PendingOutcome&&) = delete;
    ~PendingOutcome()
    {
        try {
            finish(std::unexpected(word_worker));
        } catch (...) {
            // A destructor must not throw; the page's reply has been sent or is lost either way.
        }
    }

    void finish(SigninOutcome outcome)
    {
        if (auto then = std::exchange(m_then, nullptr))
            then(outcome);
    }

private:
    SigninOutcomeHandler m_then;
};

} // namespace

void run_signin_job(const framework::Runtime& runtime, SigninJob job, SigninOutcomeHandler then)
{
    runtime.spawn_blocking_task([job = std::move(job), pending = PendingOutcome(std::move(then))]() mutable {
        std::optional<SigninOutcome> outcome;
        try {
            outcome = job();
        } catch (...) {
            // The job did not complete; the command says "worker" and nothing more.
        }
        // The job and its copy of any token go before the command goes on.
        job = nullptr;
        pending.finish(outcome.value_or(std::unexpected(word_worker)));
    });
}

} // namespace shell

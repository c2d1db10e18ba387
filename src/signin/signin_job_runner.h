#pragma once

// How the sign-in commands wait for a blocking job without holding a thread of the runtime:
// the job runs on the blocking pool and hands its outcome on, on that same thread, to what the
// command does next.

#include "framework/runtime.h"
#include "src/signin/signin_jobs.h"

#include <functional>

namespace shell {

using SigninJob = std::move_only_function<SigninOutcome()>;
using SigninOutcomeHandler = std::move_only_function<void(SigninOutcome)>;

// Any thread. Runs `job` on the blocking pool, then `then` with its outcome. When the job does
// not complete (it throws, or the pool drops it unrun), `then` receives "worker" instead, and
// whatever the job's failure said is dropped. `then` runs exactly once.
void run_signin_job(const framework::Runtime& runtime, SigninJob job, SigninOutcomeHandler then);

} // namespace shell

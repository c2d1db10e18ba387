#include "shared-signin/src/store/device_lock.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

// Taking the lock when nobody holds it and giving it back: the cost every sign-in operation
// pays before its real work.
static void take_and_release_free_lock(benchmark::State& state)
{
    test_support::TempFolder folder("kavel-lock-bench");
    auto state_dir = folder.path() / "state";
    for (auto _ : state) {
        auto lock = shared_signin::acquire_device_lock(state_dir, std::chrono::seconds(3));
        if (!lock) {
            state.SkipWithError("the lock was not taken");
            break;
        }
        shared_signin::release_device_lock(*lock);
    }
}
BENCHMARK(take_and_release_free_lock);

/*
 * Times whole runs of a separate program, one per iteration, and checks the line it prints against
 * the sign-in state prepared beforehand. This process writes the record, and the child is given
 * the same service name and state folder through its environment, so both sides must keep using
 * the same two values. The record is deleted after the loop, outside the timing.
 */
#include "shared-signin/src/session/shared_signin.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <random>

namespace {

// The whole `--kavel-signin-state` run as a user's script meets it: start the program, read the
// vault, print the line, exit. With a record in the vault and without one.
void state_query(benchmark::State& state, bool with_record)
{
    test_support::TempFolder folder("kavel-state-bench");
    // A random suffix for each run, so that a record left behind by an earlier one hardly ever
    // turns the signed-out case into a signed-in one.
    std::string service = "ir.kavel.bench." + std::to_string(std::random_device {}());
    shared_signin::SharedSignin signin { service, "shared", folder.path() / "state", std::chrono::seconds(3),
        shared_signin::signin_http_client() };
    if (with_record) {
        auto record = shared_signin::make_shared_record("bench-user", "0123456789abcdef0123456789");
        if (!record
            || !shared_signin::write_vault_record(signin, shared_signin::shared_record_json(*record))) {
            state.SkipWithError("no Secret Service to write the record to");
            return;
        }
    }
    const std::string expected = with_record ? "shared sign-in: signed in\n" : "shared sign-in: signed out\n";
    const std::vector<std::string> command { test_support::build_folder() + "/kavel-worldloom-test",
        "--kavel-signin-state" };
    const test_support::EnvironmentChanges environment { { "KAVEL_TEST_VAULT_SERVICE", service },
        { "KAVEL_SIGNIN_DIR", (folder.path() / "state").string() } };
    for (auto _ : state) {
        auto result = test_support::run_process(command, environment);
        // Compared to the last line feed: a child that failed at once would otherwise pass for a
        // very fast one.
        if (result.out != expected) {
            state.SkipWithError(("unexpected line: " + result.out).c_str());
            break;
        }
    }
    (void)shared_signin::delete_vault_record(signin);
}

} // namespace

// Wall time, because the work is done in the child, and this process's own CPU time would leave it
// out.
BENCHMARK_CAPTURE(state_query, signed_in, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(state_query, signed_out, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What a user of the shell waits for and what it costs: a page's call of a native command and
// its answer, the time from starting the program to its first page and to its window on the
// screen, and the memory it holds with the panel page loaded. Each run starts the test variant of the program against the local
// platform stand-in, so it needs an X display (see CMakeLists.txt).

#include "tests/e2e/e2e_world.h"
#include "tests/e2e/shell_process.h"
#include "tests/e2e/x_windows.h"
#include "tests/support/child_process.h"

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace std::chrono_literals;

std::unique_ptr<ShellProcess> start_shell(E2eWorld& world, const std::string& query)
{
    return ShellProcess::start(test_support::build_folder() + "/kavel-worldloom-test",
        { world.origin() + "/app/bench?" + query }, world.environment());
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

// The page times each round trip itself (performance.now() around invoke), so that the
// figures hold only the page, the transport, the access check and the dispatcher.
void round_trips(benchmark::State& state, std::size_t argument_size)
{
    constexpr int rounds = 1000;
    E2eWorld world;
    auto shell = start_shell(world, "bench=" + std::to_string(rounds) + "&size=" + std::to_string(argument_size));
    auto result = shell ? world.wait_for("bench", "", 600s) : std::nullopt;
    if (!result) {
        state.SkipWithError("the page reported no times");
        return;
    }
    std::vector<double> times = (*result)["times"].get<std::vector<double>>();
    std::size_t next = 0;
    for (auto _ : state)
        state.SetIterationTime(times[next++ % times.size()] / 1000.0);
    state.counters["median_us"] = percentile(times, 0.5) * 1000.0;
    state.counters["p99_us"] = percentile(times, 0.99) * 1000.0;
    if (argument_size)
        state.SetBytesProcessed(static_cast<int64_t>(argument_size) * state.iterations());
}

void BM_AppReadyRoundTrip(benchmark::State& state) { round_trips(state, 0); }
BENCHMARK(BM_AppReadyRoundTrip)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AppReadyRoundTripWith1MiBText(benchmark::State& state) { round_trips(state, 1 << 20); }
BENCHMARK(BM_AppReadyRoundTripWith1MiBText)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Times each start of the program until `arrived` sees what the user waits for. `entitlements`
// is the stand-in's switch for the platform's answer to the sign-in wall in the page.
void time_starts(benchmark::State& state, const std::string& entitlements,
    const std::function<bool(E2eWorld&, ShellProcess&)>& arrived, const char* missing)
{
    for (auto _ : state) {
        E2eWorld world;
        world.standin().set_fault("entitlements", entitlements);
        auto start = std::chrono::steady_clock::now();
        auto shell = start_shell(world, "");
        bool seen = shell && arrived(world, *shell);
        auto elapsed = std::chrono::steady_clock::now() - start;
        if (!seen) {
            state.SkipWithError(missing);
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        state.PauseTiming();
        shell.reset();
        state.ResumeTiming();
    }
}

bool first_page_loaded(E2eWorld& world, ShellProcess&) { return world.wait_for("loaded", "", 60s).has_value(); }
bool window_shown(E2eWorld&, ShellProcess& shell) { return wait_for_viewable_window(shell.pid(), 60s); }

// From starting the process to the first page's load event, as the stand-in hears of it.
void BM_StartToFirstPageLoaded(benchmark::State& state)
{
    time_starts(state, "anyone", first_page_loaded, "the page did not load");
}
BENCHMARK(BM_StartToFirstPageLoaded)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// From starting the process to its main window on the screen, which waits for the sign-in
// wall in the page to hear from the platform: let in ("anyone"), or sent to the sign-in form.
void BM_StartToWindowShownSignedIn(benchmark::State& state)
{
    time_starts(state, "anyone", window_shown, "the window was not shown");
}
BENCHMARK(BM_StartToWindowShownSignedIn)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartToWindowShownOnTheSigninWall(benchmark::State& state)
{
    time_starts(state, "", window_shown, "the window was not shown");
}
BENCHMARK(BM_StartToWindowShownOnTheSigninWall)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

long resident_kib(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return 0;
}

int parent_of(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The command name in parentheses may hold spaces; the parent follows the state after it.
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    return parent;
}

// The program and every process it started (the engine's web and network processes).
long resident_kib_with_children(int pid)
{
    long total = resident_kib(pid);
    DIR* processes = opendir("/proc");
    while (dirent* entry = processes ? readdir(processes) : nullptr) {
        int child = std::atoi(entry->d_name);
        for (int ancestor = child; child > 0 && ancestor > 1; ancestor = parent_of(ancestor))
            if (parent_of(ancestor) == pid) {
                total += resident_kib(child);
                break;
            }
    }
    if (processes)
        closedir(processes);
    return total;
}

void BM_ResidentMemoryWithPanelPage(benchmark::State& state)
{
    E2eWorld world;
    auto shell = start_shell(world, "");
    if (!shell || !world.wait_for("loaded", "", 60s)) {
        state.SkipWithError("the page did not load");
        return;
    }
    // Let the engine finish what it does after the load event (layout, caches) before reading.
    std::this_thread::sleep_for(2s);
    long program = 0, total = 0;
    for (auto _ : state) {
        program = resident_kib(shell->pid());
        total = resident_kib_with_children(shell->pid());
    }
    state.counters["program_MiB"] = static_cast<double>(program) / 1024.0;
    state.counters["with_engine_processes_MiB"] = static_cast<double>(total) / 1024.0;
}
BENCHMARK(BM_ResidentMemoryWithPanelPage)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a flood of calls without the invoke key leaves in the program: a frame of a foreign
// origin on the panel page sends 10,000 calls of 100 KB each. The program's resident memory is
// read before the flood and after it. `other_build` runs the test program that the environment
// variable KAVEL_BENCH_OTHER_SHELL names (another build's kavel-worldloom-test), so that two
// builds are measured side by side in one run.
void BM_ResidentMemoryAfterWrongKeyFlood(benchmark::State& state, bool other_build)
{
    constexpr int calls = 10000;
    constexpr int body_size = 100 * 1000;
    const char* other = std::getenv("KAVEL_BENCH_OTHER_SHELL");
    if (other_build && !other) {
        state.SkipWithError("KAVEL_BENCH_OTHER_SHELL names no program");
        return;
    }
    std::string program = other_build ? other : test_support::build_folder() + "/kavel-worldloom-test";
    E2eWorld world;
    std::string foreign = world.origin("127.0.0.1");
    auto shell = ShellProcess::start(program,
        { world.origin() + "/app/flood?frames=" + query_value(foreign)
            + "&frame_flood=" + std::to_string(calls) + "&flood_size=" + std::to_string(body_size) },
        world.environment());
    if (!shell || !world.wait_for("frame", foreign, 60s)) {
        state.SkipWithError("the foreign frame did not load");
        return;
    }
    std::this_thread::sleep_for(2s);
    long before = resident_kib(shell->pid());
    world.standin().release("flood");
    auto flooded = world.wait_for("flooded", foreign, 1200s);
    if (!flooded) {
        state.SkipWithError("the flood did not end");
        return;
    }
    std::this_thread::sleep_for(2s);
    long after = resident_kib(shell->pid());
    for (auto _ : state)
        benchmark::DoNotOptimize(after);
    state.counters["before_MiB"] = static_cast<double>(before) / 1024.0;
    state.counters["after_MiB"] = static_cast<double>(after) / 1024.0;
    state.counters["growth_MiB"] = static_cast<double>(after - before) / 1024.0;
    state.counters["calls_failed"] = (*flooded)["failed"].get<double>();
}
BENCHMARK_CAPTURE(BM_ResidentMemoryAfterWrongKeyFlood, this_build, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ResidentMemoryAfterWrongKeyFlood, other_build, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

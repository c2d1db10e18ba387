// What a user of the shell waits for and what it costs: a page's call of a native command and
// its answer, the time from starting the program to its first page and to its window on the
// screen, and the memory it holds with the panel page loaded. Each run starts the test variant
// of the program against the local platform stand-in, so it needs an X display (see
// CMakeLists.txt).
//
// The same figures are taken, in the same run, of the engine's floor (bench_engine_floor: the
// web engine alone answering the same page's calls), and the run ends with a table of every
// figure as a ratio to the floor's. Other builds of the shell can be measured side by side:
//
//   bench_shell [--compare=<name>=<path of kavel-worldloom-test>]... [benchmark flags]

#include "tests/support/child_process.h"
#include "tests/support/e2e_world.h"
#include "tests/support/shell_process.h"
#include "tests/support/x_windows.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// One program under measurement: the floor, or a build of the shell.
struct Subject {
    std::string name;
    std::string program;
    bool is_floor = false;
};

// Figures by subject, then by figure name, in the order they were taken.
std::map<std::string, std::map<std::string, double>> figures;
std::vector<std::string> figure_order;

void note(const Subject& subject, const std::string& figure, double value)
{
    if (std::find(figure_order.begin(), figure_order.end(), figure) == figure_order.end())
        figure_order.push_back(figure);
    figures[subject.name][figure] = value;
}

std::unique_ptr<ShellProcess> start(const Subject& subject, E2eWorld& world, const std::string& query)
{
    std::string page = world.origin() + "/app/bench?" + query;
    std::vector<std::string> arguments { page };
    if (subject.is_floor)
        arguments.push_back(world.standin().ca_file().string());
    // Downloads land in the world's own folders, which go with it: its cache folder, or its
    // temporary folder for builds that downloaded there.
    auto environment = world.environment();
    std::filesystem::create_directories(world.root() / "tmp");
    environment["TMPDIR"] = (world.root() / "tmp").string();
    return ShellProcess::start(subject.program, arguments, environment);
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

double mean(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The page times each round trip itself (performance.now() around invoke), so that the
// figures hold only the page, the transport, the access check and the dispatcher.
void round_trips(
    benchmark::State& state, const Subject& subject, std::size_t argument_size, const std::string& figure)
{
    constexpr int rounds = 1000;
    E2eWorld world;
    auto shell
        = start(subject, world, "bench=" + std::to_string(rounds) + "&size=" + std::to_string(argument_size));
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
    state.counters["mean_us"] = mean(times) * 1000.0;
    state.counters["p99_us"] = percentile(times, 0.99) * 1000.0;
    note(subject, figure + " median (ms)", percentile(times, 0.5));
    note(subject, figure + " mean (ms)", mean(times));
    note(subject, figure + " p99 (ms)", percentile(times, 0.99));
    if (argument_size)
        state.SetBytesProcessed(static_cast<int64_t>(argument_size) * state.iterations());
}

// Times each start of the program until `arrived` sees what the user waits for. `entitlements`
// is the stand-in's switch for the platform's answer to the sign-in wall in the page.
void time_starts(benchmark::State& state, const Subject& subject, const std::string& entitlements,
    const std::function<bool(E2eWorld&, ShellProcess&)>& arrived, const char* missing,
    const std::string& figure)
{
    std::vector<double> times;
    for (auto _ : state) {
        E2eWorld world;
        world.standin().set_fault("entitlements", entitlements);
        auto began = std::chrono::steady_clock::now();
        auto shell = start(subject, world, "");
        bool seen = shell && arrived(world, *shell);
        auto elapsed = std::chrono::steady_clock::now() - began;
        if (!seen) {
            state.SkipWithError(missing);
            return;
        }
        times.push_back(std::chrono::duration<double>(elapsed).count());
        state.SetIterationTime(times.back());
        state.PauseTiming();
        shell.reset();
        state.ResumeTiming();
    }
    note(subject, figure + " median (s)", percentile(times, 0.5));
}

bool first_page_loaded(E2eWorld& world, ShellProcess&)
{
    return world.wait_for("loaded", "", 60s).has_value();
}
bool window_shown(E2eWorld&, ShellProcess& shell)
{
    return wait_for_viewable_window(shell.pid(), 60s);
}

// A figure in KiB from /proc/<pid>/status, by its label ("VmRSS:", "VmHWM:").
long status_kib(int pid, std::string_view label)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(label))
            return std::stol(line.substr(label.size()));
    return 0;
}

long resident_kib(int pid)
{
    return status_kib(pid, "VmRSS:");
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

void resident_memory(benchmark::State& state, const Subject& subject)
{
    E2eWorld world;
    auto shell = start(subject, world, "");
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
    note(subject, "resident, program (MiB)", static_cast<double>(program) / 1024.0);
    note(subject, "resident, with engine processes (MiB)", static_cast<double>(total) / 1024.0);
}

// An installer of 100 MiB sent by the page in chunks of 1 MiB of base64 text through the update
// commands, as the panel page does: its speed, and how far the program's memory rises above
// what it holds before the download (the kernel's peak mark is reset at that point).
void installer_download(benchmark::State& state, const Subject& subject)
{
    constexpr long installer = 100L << 20;
    constexpr long chunk = 1L << 20;
    E2eWorld world;
    auto shell
        = start(subject, world, "installer=" + std::to_string(installer) + "&chunk=" + std::to_string(chunk));
    if (!shell || !world.wait_for("installer_ready", "", 60s)) {
        state.SkipWithError("the page did not get ready");
        return;
    }
    std::this_thread::sleep_for(1s);
    long idle = resident_kib(shell->pid());
    std::ofstream(std::string("/proc/") + std::to_string(shell->pid()) + "/clear_refs") << "5";
    world.standin().release("installer");
    auto result = world.wait_for("installer", "", 600s);
    long peak = status_kib(shell->pid(), "VmHWM:");
    if (!result || !(*result)["error"].is_null()) {
        state.SkipWithError(result ? (*result)["error"].dump().c_str() : "the page reported nothing");
        return;
    }
    double seconds = (*result)["ms"].get<double>() / 1000.0;
    for (auto _ : state)
        state.SetIterationTime(seconds);
    double rate = static_cast<double>(installer) / (1 << 20) / seconds;
    double above = static_cast<double>(peak - idle) / 1024.0;
    state.counters["installer_MiB_per_s"] = rate;
    state.counters["peak_above_idle_MiB"] = above;
    note(subject, "installer, 100 MiB (MiB/s)", rate);
    note(subject, "installer, peak above idle (MiB)", above);
}

// What a flood of calls without the invoke key leaves in the program: a frame of a foreign
// origin on the panel page sends 10,000 calls of 100 KB each. The program's resident memory is
// read before the flood and after it.
void wrong_key_flood(benchmark::State& state, const Subject& subject)
{
    constexpr int calls = 10000;
    constexpr int body_size = 100 * 1000;
    E2eWorld world;
    std::string foreign = world.origin("127.0.0.1");
    auto shell = ShellProcess::start(subject.program,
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
    double growth = static_cast<double>(after - before) / 1024.0;
    state.counters["before_MiB"] = static_cast<double>(before) / 1024.0;
    state.counters["after_MiB"] = static_cast<double>(after) / 1024.0;
    state.counters["growth_MiB"] = growth;
    state.counters["calls_failed"] = (*flooded)["failed"].get<double>();
    note(subject, "growth after a wrong-key flood (MiB)", growth);
}

// Each kind of figure is taken of every subject before the next kind, so that a change in the
// machine's load during the run touches the subjects alike.
enum class FloorToo { Yes, No };
// Manual: the benchmark sets each iteration's time itself (the page's own clock, or a start).
enum class Timing { Manual, Measured };

// One benchmark for each subject, named "<subject>/<what>".
void register_each(const std::vector<Subject>& subjects, const char* what, int iterations,
    benchmark::TimeUnit unit, FloorToo floor_too, Timing timing,
    const std::function<void(benchmark::State&, const Subject&)>& run)
{
    for (const auto& subject : subjects) {
        if (subject.is_floor && floor_too == FloorToo::No)
            continue;
        auto* registered = benchmark::RegisterBenchmark((subject.name + "/" + what).c_str(),
            [subject, run](benchmark::State& state) { run(state, subject); });
        registered->Iterations(iterations)->Unit(unit);
        if (timing == Timing::Manual)
            registered->UseManualTime();
    }
}

void register_all(const std::vector<Subject>& subjects)
{
    register_each(subjects, "RoundTrip", 1000, benchmark::kMicrosecond, FloorToo::Yes, Timing::Manual,
        [](benchmark::State& state, const Subject& subject) {
            round_trips(state, subject, 0, "small call");
        });
    register_each(subjects, "RoundTripWith1MiBText", 1000, benchmark::kMillisecond, FloorToo::Yes,
        Timing::Manual, [](benchmark::State& state, const Subject& subject) {
            round_trips(state, subject, 1 << 20, "1 MiB text");
        });
    // From starting the process to the first page's load event, as the stand-in hears of it.
    register_each(subjects, "StartToFirstPageLoaded", 10, benchmark::kMillisecond, FloorToo::Yes,
        Timing::Manual, [](benchmark::State& state, const Subject& subject) {
            time_starts(
                state, subject, "anyone", first_page_loaded, "the page did not load", "start to first page");
        });
    register_each(subjects, "InstallerDownload", 1, benchmark::kMillisecond, FloorToo::Yes, Timing::Manual,
        installer_download);
    register_each(subjects, "ResidentMemoryWithPanelPage", 1, benchmark::kMillisecond, FloorToo::Yes,
        Timing::Measured, resident_memory);
    // From starting the process to its main window on the screen, which waits for the sign-in
    // wall in the page to hear from the platform: let in ("anyone"), or sent to the sign-in form.
    // The floor has no wall and shows its window at once, so these have no floor to compare with.
    register_each(subjects, "StartToWindowShownSignedIn", 10, benchmark::kMillisecond, FloorToo::No,
        Timing::Manual, [](benchmark::State& state, const Subject& subject) {
            time_starts(state, subject, "anyone", window_shown, "the window was not shown",
                "start to window, signed in");
        });
    register_each(subjects, "StartToWindowShownOnTheSigninWall", 10, benchmark::kMillisecond, FloorToo::No,
        Timing::Manual, [](benchmark::State& state, const Subject& subject) {
            time_starts(state, subject, "", window_shown, "the window was not shown",
                "start to window, sign-in wall");
        });
    // The floor has no invoke key to get wrong.
    register_each(subjects, "ResidentMemoryAfterWrongKeyFlood", 1, benchmark::kMillisecond, FloorToo::No,
        Timing::Measured, wrong_key_flood);
}

void print_ratios(const std::vector<Subject>& subjects)
{
    const auto& floor = figures["floor"];
    std::printf("\n%-40s", "figure");
    for (const auto& subject : subjects)
        std::printf(" %12s", subject.name.c_str());
    for (const auto& subject : subjects)
        if (!subject.is_floor)
            std::printf(" %12s", (subject.name + "/floor").c_str());
    std::printf("\n");
    for (const auto& figure : figure_order) {
        std::printf("%-40s", figure.c_str());
        for (const auto& subject : subjects) {
            auto& values = figures[subject.name];
            if (values.contains(figure))
                std::printf(" %12.3f", values[figure]);
            else
                std::printf(" %12s", "-");
        }
        for (const auto& subject : subjects) {
            if (subject.is_floor)
                continue;
            auto& values = figures[subject.name];
            if (values.contains(figure) && floor.contains(figure) && floor.at(figure) > 0)
                std::printf(" %11.2fx", values[figure] / floor.at(figure));
            else
                std::printf(" %12s", "-");
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Subject> subjects { { "floor", test_support::build_folder() + "/bench_engine_floor", true } };
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--compare=") && argument.find('=', 10) != std::string_view::npos) {
            auto split = argument.find('=', 10);
            subjects.push_back(
                { std::string(argument.substr(10, split - 10)), std::string(argument.substr(split + 1)) });
            continue;
        }
        rest.push_back(argv[i]);
    }
    subjects.push_back({ "shell", test_support::build_folder() + "/kavel-worldloom-test" });
    register_all(subjects);

    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_ratios(subjects);
    return 0;
}

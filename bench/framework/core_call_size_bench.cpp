// Core service calls whose cost a page decides by the size of what it sends: menus whose
// submenus stand in many places or nest very deep, and paths of very many parts. A page of the
// local origin builds each shape through the real web view and times the call that takes it in.
//
// Each figure is taken in a process of its own, since a build that cannot cope may hold its main
// thread for good or end by a signal; such a process is ended after a time limit. Other builds of
// this benchmark can be measured side by side, figure by figure, in the same run:
//
//   tests/support/run-under-x.sh build/bench_framework_core_call_sizes
//       [--compare=<name>=<path of another build of this program>]... [--time-limit=<seconds>]

#include "test_app.h"
#include "tests/support/child_process.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <glib.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace framework_test;

namespace {

// The page's helpers: `timed` answers how long a call took on average and how it ended, `figure`
// hands the figure's text to the native side, and `so_far` what the page did before a call that
// may never come back. The page's clock ticks in whole milliseconds, so a quick call is repeated
// (the call is given its round) until 100 ms have gone, or 20 times. `shared_levels` makes
// submenus that each hold the level below twice, and answers the top one: few records, but
// 2^levels places. `appended` times the append of `item` to a menu of its own in each round.
const char* page_helpers = R"(
    const invoke = (command, args) => window.__HOST__.core.invoke(command, args);
    const timed = async (call) => {
        const start = performance.now();
        let ended = 'answered';
        let rounds = 0;
        do {
            try { await call(rounds); } catch (error) { ended = 'refused: ' + error; }
            ++rounds;
        } while (performance.now() - start < 100 && rounds < 20);
        return `${((performance.now() - start) / rounds).toFixed(3)} ms (${ended})`;
    };
    const figure = (text) => invoke('figure', { text });
    const so_far = (text) => invoke('figure', { text, so_far: true });
    const make = async (kind, items) => (await invoke('plugin:menu|new', { kind, options: { text: kind, items } }))[0];
    const shared_levels = async (levels) => {
        let below = await make('MenuItem');
        for (let i = 0; i < levels; ++i)
            below = await make('Submenu', [below, below]);
        return below;
    };
    const appended = async (item) => {
        const menus = [];
        for (let i = 0; i < 20; ++i)
            menus.push(await make('Menu'));
        return { menus, time: await timed((round) => invoke('plugin:menu|append', { rid: menus[round], items: [item] })) };
    };
)";

std::string shared_levels_script(int levels)
{
    return "const LEVELS = " + std::to_string(levels) + ";" + R"(
        (async () => {
            const { menus, time } = await appended(await shared_levels(LEVELS));
            const get = await timed(() => invoke('plugin:menu|get', { rid: menus[0], id: 'nowhere' }));
            figure(`append ${time}; get of an id held nowhere ${get}`);
        })();
    )";
}

// A window's menu bar of 2^(levels+1) - 1 items, from the same shape: the time of building it.
std::string shown_bar_script(int levels)
{
    return "const LEVELS = " + std::to_string(levels) + ";" + R"(
        (async () => {
            const menu = await make('Menu', [await shared_levels(LEVELS)]);
            figure(`set_as_window_menu ${await timed(() => invoke('plugin:menu|set_as_window_menu', { rid: menu }))}`);
        })();
    )";
}

// Submenus inside one another, as many as the page is let make (at most `levels`).
std::string chain_script(int levels)
{
    return "const LEVELS = " + std::to_string(levels) + ";" + R"(
        (async () => {
            let below = await make('Submenu');
            let made = 1;
            let refused = '';
            const start = performance.now();
            for (; made < LEVELS; ++made) {
                try { below = await make('Submenu', [below]); }
                catch (error) { refused = `, level ${made + 1} refused: ${error}`; break; }
            }
            const making = `${made} levels made in ${(performance.now() - start).toFixed(0)} ms${refused}`;
            await so_far(making);
            figure(`${making}; append of the deepest made ${(await appended(below)).time}`);
        })();
    )";
}

std::string path_parts_script(int parts)
{
    return "const PARTS = " + std::to_string(parts) + ";" + R"(
        (async () => {
            const paths = Array.from({ length: PARTS }, () => 'ab');
            figure(`resolve ${await timed(() => invoke('plugin:path|resolve', { paths }))}`);
        })();
    )";
}

struct Scenario {
    std::string name;
    std::string script;
};

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> all;
    for (int levels : { 14, 20, 30, 40 })
        all.push_back({ "menu, " + std::to_string(levels) + " shared levels", shared_levels_script(levels) });
    for (int levels : { 6, 9, 12, 13 }) {
        all.push_back({ "menu, a bar of " + std::to_string((2 << levels) - 1) + " items shown",
            shown_bar_script(levels) });
    }
    all.push_back({ "menu, a chain of 200000 levels", chain_script(200000) });
    for (int parts : { 10000, 20000, 40000, 80000, 1000000 })
        all.push_back({ "path, " + std::to_string(parts) + " parts", path_parts_script(parts) });
    return all;
}

void say(const std::string& text, std::string_view kind = "figure")
{
    std::string line = std::string(kind) + " " + text + "\n";
    (void)!write(STDOUT_FILENO, line.data(), line.size());
}

// Takes one figure in this process and prints it as a line "figure <text>".
int take_figure(const Scenario& scenario, int time_limit)
{
    // The main thread may never come back to its loop, so the limit is kept by a thread of its own.
    std::thread([time_limit] {
        std::this_thread::sleep_for(std::chrono::seconds(time_limit));
        say("no answer within " + std::to_string(time_limit) + " s", "ending");
        remove_scratch_folder();
        _exit(2);
    }).detach();
    use_private_data_folders();
    std::string script = std::string(page_helpers) + scenario.script;
    auto outcome = run_test_app(
        make_test_context({ { "/index.html", page_with_script(script) } },
            { .commands = { "figure", "plugin:menu|new", "plugin:menu|append", "plugin:menu|get",
                  "plugin:menu|set_as_window_menu", "plugin:path|resolve" } }),
        [](framework::CommandCall& call) {
            if (call.name != "figure")
                return false;
            const auto& body = *call.body.json();
            call.reply.resolve(nullptr);
            if (body.value("so_far", false)) {
                say(body["text"].get<std::string>(), "so-far");
                return true;
            }
            say(body["text"].get<std::string>());
            call.app.exit(0);
            return true;
        },
        open_main(framework::WindowLocation::app("index.html")),
        { .guard = std::chrono::seconds(time_limit + 10) });
    remove_scratch_folder();
    return outcome && *outcome == 0 ? 0 : 1;
}

// The text after the last line that starts with `kind`, or nothing.
std::string last_line(const std::string& out, std::string_view kind)
{
    std::string prefix = std::string(kind) + " ";
    auto at = out.rfind(prefix);
    if (at == std::string::npos || (at > 0 && out[at - 1] != '\n'))
        return {};
    auto end = out.find('\n', at);
    return out.substr(
        at + prefix.size(), end == std::string::npos ? std::string::npos : end - at - prefix.size());
}

std::string figure_of(const test_support::ProcessResult& result)
{
    auto figure = last_line(result.out, "figure");
    if (!figure.empty())
        return figure;
    auto so_far = last_line(result.out, "so-far");
    auto ending = last_line(result.out, "ending");
    if (ending.empty())
        ending = result.exit_code < 0
            ? "ended by a signal"
            : "ended with code " + std::to_string(result.exit_code) + " and no figure";
    return so_far.empty() ? ending : so_far + "; then " + ending;
}

} // namespace

int main(int argc, char** argv)
{
    struct Subject {
        std::string name;
        std::string program;
    };
    std::vector<Subject> subjects { { "this build",
        std::filesystem::read_symlink("/proc/self/exe").string() } };
    std::string only;
    int time_limit = 180;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--scenario=")) {
            only = argument.substr(11);
        } else if (argument.starts_with("--time-limit=")) {
            time_limit = std::stoi(std::string(argument.substr(13)));
        } else if (argument.starts_with("--compare=") && argument.find('=', 10) != std::string_view::npos) {
            auto equals = argument.find('=', 10);
            subjects.push_back(
                { std::string(argument.substr(10, equals - 10)), std::string(argument.substr(equals + 1)) });
        } else {
            std::fprintf(stderr,
                "usage: %s [--compare=<name>=<program>]... [--time-limit=<seconds>] [--scenario=<name>]\n",
                argv[0]);
            return 64;
        }
    }
    auto all = scenarios();
    if (!only.empty()) {
        for (const auto& scenario : all) {
            if (scenario.name == only)
                return take_figure(scenario, time_limit);
        }
        std::fprintf(stderr, "no scenario \"%s\"\n", only.c_str());
        return 64;
    }
    std::printf("| figure |");
    for (const auto& subject : subjects)
        std::printf(" %s |", subject.name.c_str());
    std::printf("\n|---|");
    for (std::size_t i = 0; i < subjects.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const auto& scenario : all) {
        std::printf("| %s |", scenario.name.c_str());
        std::fflush(stdout);
        for (const auto& subject : subjects) {
            // A process that ends by a signal leaves its scratch folder behind, so each one makes
            // it inside a folder of this run's own.
            std::string pattern
                = (std::filesystem::temp_directory_path() / "core-call-sizes-XXXXXX").string();
            if (!g_mkdtemp(pattern.data()))
                return 1;
            auto result = test_support::run_process({ subject.program, "--scenario=" + scenario.name,
                                                        "--time-limit=" + std::to_string(time_limit) },
                { { "TMPDIR", pattern } });
            std::error_code ignored;
            std::filesystem::remove_all(pattern, ignored);
            std::printf(" %s |", figure_of(result).c_str());
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    return 0;
}

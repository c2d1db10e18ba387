#include "src/shell/run_shell.h"

#include "platform/glib/owned.h"
#include "platform/process/broken_invariant.h"
#include "src/commands/display_name.h"
#include "src/commands/panel_address.h"
#include "src/shell/shell_application.h"
#include "src/shell/signin_modes.h"
#include "src/shell/web_engine_switches.h"

#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

namespace {

// The command line must be Unicode text: every later rule compares it as such.
std::vector<std::string_view> read_command_line(int argc, char** argv)
{
    std::vector<std::string_view> arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        if (!g_utf8_validate(argv[i], -1, nullptr)) {
            platform::GCharPtr shown(g_strescape(argv[i], nullptr));
            platform::abort_on_broken_invariant(
                std::string("command-line argument is not valid Unicode: \"") + shown.get() + "\"");
        }
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

// The process ends here without unwinding: windows, pools and watcher threads may still be
// running, and nothing of theirs needs to be torn down for the operating system to reclaim it.
[[noreturn]] void end_process(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace

void run_shell(int argc, char** argv)
{
    std::vector<std::string_view> arguments = read_command_line(argc, argv);
    if (auto code = run_signin_modes(arguments))
        end_process(*code);

    set_web_engine_switches();

    // Fixed here for the life of the process and only read afterwards, so every thread may
    // read it without a lock.
    const std::string panel_address = choose_panel_address(arguments);
    std::string title = display_name();

    auto application = build_shell_application(std::move(title), panel_address);
    if (!application)
        platform::abort_on_broken_invariant(
            "error while running kavel desktop shell: " + application.error());
    auto code = application->run();
    if (!code)
        platform::abort_on_broken_invariant("Failed to setup app: " + code.error());
    end_process(*code);
}

} // namespace shell

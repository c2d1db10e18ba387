#include "src/update/installer_start.h"

#include "platform/expected/try.h"
#include "platform/process/child_start.h"
#include "src/update/installer_name.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace shell {

std::vector<std::string> installer_command(const std::filesystem::path& path)
{
    std::string name = path.filename().string();
    if (has_ending(name, ".exe") || has_ending(name, ".msi")) {
        // The empty argument is the window title that "start" takes from its first quoted word.
        return { "cmd", "/C", "start", "", path.string(), "/S", "/UPDATE", "/R" };
    }
    if (has_ending(name, ".appimage"))
        return { path.string() };
    return { "xdg-open", path.string() };
}

std::expected<void, std::string> start_installer(const std::filesystem::path& path)
{
    // An argument list, never a command line: the path reaches the program as one word.
    TRY(platform::start_child(installer_command(path),
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_INHERIT | G_SUBPROCESS_FLAGS_STDOUT_SILENCE
            | G_SUBPROCESS_FLAGS_STDERR_SILENCE)));
    // Letting go of the handle leaves the child running; GLib still reaps it when it ends.
    return {};
}

void exit_after_installer_start(framework::AppHandle app)
{
    std::this_thread::sleep_for(std::chrono::seconds(0) + std::chrono::nanoseconds(900'000'000));
    if (app.exit(0))
        return;
    // The event loop has ended, and with it the framework has closed its windows and queues, so
    // nothing is left to clean up: end at once, before the main thread's own end runs.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace shell

/*
 * Runs the X command-line tools, waits for each to finish and turns its output into answers about
 * windows. Window lookup is built on the tool runner, and the polling helper repeats any such
 * question until it holds or time is up. All of it blocks the calling thread.
 */
#include "x_server.h"

#include <glib.h>
#include <thread>

namespace framework_test {

ToolOutput run_tool(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    // GLib finds the end of the argument list by this null pointer.
    args.push_back(nullptr);
    gchar* out = nullptr;
    gint wait_status = 0;
    ToolOutput result;
    if (g_spawn_sync(nullptr, args.data(), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
            &out, nullptr, &wait_status, nullptr)) {
        result.status = g_spawn_check_wait_status(wait_status, nullptr) ? 0 : 1;
        result.out = out ? out : "";
    }
    g_free(out);
    return result;
}

std::optional<std::string> find_x_window(const std::string& title, Visibility visibility)
{
    std::vector<std::string> argv { "xdotool", "search" };
    if (visibility == Visibility::ViewableOnly)
        argv.push_back("--onlyvisible");
    // The name is a pattern to xdotool; the anchors keep title "a" from matching "ab".
    argv.insert(argv.end(), { "--name", "^" + title + "$" });
    auto found = run_tool(argv);
    if (found.status != 0 || found.out.empty())
        return std::nullopt;
    // Several matches come one per line; the first is taken.
    return found.out.substr(0, found.out.find('\n'));
}

bool wait_until(const std::function<bool()>& check, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (check())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace framework_test

/*
 * Runs child processes through GIO and hands back what they print. start() applies the environment
 * changes, spawns the program with both output streams piped, and throws if it cannot be started.
 * wait() then drains the pipes until the process ends; run_process() joins the two steps. The
 * shared Impl owns the process and remembers whether it was waited for, which decides whether its
 * destructor must kill it.
 */
#include "tests/support/child_process.h"

#include <filesystem>
#include <gio/gio.h>
#include <stdexcept>

namespace test_support {

struct ChildProcess::Impl {
    GSubprocess* process = nullptr;
    bool waited = false;

    ~Impl()
    {
        if (!process)
            return;
        // The wait after the kill reaps the child, so that it has really ended before the
        // destructor returns.
        if (!waited) {
            g_subprocess_force_exit(process);
            g_subprocess_wait(process, nullptr, nullptr);
        }
        g_object_unref(process);
    }
};

ChildProcess::ChildProcess(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

// Defaulted here because unique_ptr needs the complete Impl to destroy it, and the header merely
// declares it.
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;
ChildProcess::~ChildProcess() = default;

ChildProcess ChildProcess::start(
    const std::vector<std::string>& arguments, const EnvironmentChanges& environment)
{
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
    for (const auto& [name, value] : environment) {
        if (value)
            g_subprocess_launcher_setenv(launcher, name.c_str(), value->c_str(), TRUE);
        else
            g_subprocess_launcher_unsetenv(launcher, name.c_str());
    }
    std::vector<const gchar*> argv;
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    // GLib finds the end of the list by this null. The entries borrow the text of arguments.
    argv.push_back(nullptr);
    GError* error = nullptr;
    auto impl = std::make_unique<Impl>();
    impl->process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    if (!impl->process) {
        std::string message = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("cannot start " + arguments.front() + ": " + message);
    }
    return ChildProcess(std::move(impl));
}

ProcessResult ChildProcess::wait()
{
    ProcessResult result;
    GBytes* out = nullptr;
    GBytes* err = nullptr;
    // Reads both pipes together, so a child that fills one of them cannot block while the other is
    // being read.
    g_subprocess_communicate(m_impl->process, nullptr, nullptr, &out, &err, nullptr);
    m_impl->waited = true;
    auto take = [](GBytes* bytes) {
        if (!bytes)
            return std::string();
        gsize size = 0;
        auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        std::string text(data ? data : "", size);
        g_bytes_unref(bytes);
        return text;
    };
    result.out = take(out);
    result.err = take(err);
    // GLib allows asking for the exit status only after a normal exit; a process ended by a signal
    // keeps the default of -1.
    if (g_subprocess_get_if_exited(m_impl->process))
        result.exit_code = g_subprocess_get_exit_status(m_impl->process);
    return result;
}

ProcessResult run_process(const std::vector<std::string>& arguments, const EnvironmentChanges& environment)
{
    return ChildProcess::start(arguments, environment).wait();
}

std::string build_folder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

} // namespace test_support

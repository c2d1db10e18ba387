/*
 * Starts a child with all three standard streams piped and follows it with three threads: one
 * reader for each output stream and one waiter for the exit. They write the collected texts, the
 * two end flags and the exit code under one mutex and announce each change on one condition
 * variable. The public waiting methods sleep on that variable and look at the same state. The
 * destructor kills, joins the waiter, frees the pipes if need be, and only then joins the readers.
 */
#include "tests/support/watched_process.h"

#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace test_support {

// `arguments` begins with the program itself, so it must not be empty.
std::unique_ptr<WatchedProcess> WatchedProcess::start(
    const std::vector<std::string>& arguments, const Options& options)
{
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(GSubprocessFlags(
        G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
    // An entry with a value replaces an inherited variable of that name, and one without a value
    // removes it.
    for (const auto& [name, value] : options.environment) {
        if (value)
            g_subprocess_launcher_setenv(launcher, name.c_str(), value->c_str(), TRUE);
        else
            g_subprocess_launcher_unsetenv(launcher, name.c_str());
    }
    if (!options.working_folder.empty())
        g_subprocess_launcher_set_cwd(launcher, options.working_folder.c_str());
    std::vector<const gchar*> argv;
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    auto [child, pid] = spawn_with_pid(launcher, argv.data(), options.group, &error);
    g_object_unref(launcher);
    if (!child) {
        std::string message = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("cannot start " + arguments.front() + ": " + message);
    }
    std::unique_ptr<WatchedProcess> process(new WatchedProcess());
    process->m_child = child;
    process->m_pid = pid;
    process->m_group = options.group;
    WatchedProcess* self = process.get();
    // The threads read m_child through `self`, so they start only after the fields above are set.
    process->m_output_reader = std::thread([self] {
        self->read(g_subprocess_get_stdout_pipe(self->m_child), self->m_output, self->m_output_ended);
    });
    process->m_error_reader = std::thread([self] {
        self->read(g_subprocess_get_stderr_pipe(self->m_child), self->m_error, self->m_error_ended);
    });
    process->m_waiter = std::thread([self] { self->wait_for_end(); });
    return process;
}

WatchedProcess::~WatchedProcess()
{
    // signal() itself does nothing once the process has been reaped.
    signal(SIGKILL);
    m_waiter.join();
    // Members of its group that outlived the process and still hold its pipes open would keep
    // the readers waiting. While they exist the group's id is theirs (no new process takes a
    // number that a live group has), so the kill reaches them and no one else.
    bool pipes_open = false;
    {
        std::lock_guard lock(m_mutex);
        pipes_open = !m_output_ended || !m_error_ended;
    }
    if (pipes_open && m_group == ProcessGroup::Own)
        kill(-m_pid, SIGKILL);
    m_output_reader.join();
    m_error_reader.join();
    g_object_unref(m_child);
}

// Serves both streams: `into` and `ended` are the members for one of them, touched only with the
// mutex held. The blocking read itself stays outside the lock.
void WatchedProcess::read(GInputStream* stream, std::string& into, bool& ended)
{
    char buffer[4096];
    for (;;) {
        gssize count = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        std::lock_guard lock(m_mutex);
        if (count <= 0) {
            ended = true;
            m_changed.notify_all();
            return;
        }
        into.append(buffer, count);
        m_changed.notify_all();
    }
}

void WatchedProcess::wait_for_end()
{
    g_subprocess_wait(m_child, nullptr, nullptr);
    // One number tells both endings apart: exit code 3 is kept as 3, death by SIGKILL as -9.
    int code = g_subprocess_get_if_exited(m_child) ? g_subprocess_get_exit_status(m_child)
                                                   : -g_subprocess_get_term_sig(m_child);
    std::lock_guard lock(m_mutex);
    m_exit = code;
    m_changed.notify_all();
}

std::string WatchedProcess::standard_output() const
{
    std::lock_guard lock(m_mutex);
    return m_output;
}

std::string WatchedProcess::standard_error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

// `text` and `ended` refer to members, so the predicate sees what a reader adds during the wait.
// `match` runs under the mutex and must not call back into this object's locking methods.
bool WatchedProcess::wait_for(const std::string& text, const bool& ended,
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, limit, [&] { return ended || match(text); });
    // Asked once more because the wait also ends on a closed stream or a timeout, and a text that
    // fits by then still counts.
    return match(text);
}

bool WatchedProcess::wait_for_output(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit)
{
    return wait_for(m_output, m_output_ended, match, limit);
}

bool WatchedProcess::wait_for_error(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit)
{
    return wait_for(m_error, m_error_ended, match, limit);
}

void WatchedProcess::signal(int number)
{
    {
        std::lock_guard lock(m_mutex);
        // Once reaped, the pid (and the group's id) may belong to someone else.
        if (m_exit)
            return;
    }
    // A negative number addresses a group: with m_pid 1234, kill(-1234, number) signals the
    // members of group 1234.
    if (m_group == ProcessGroup::Own)
        kill(-m_pid, number);
    else
        kill(m_pid, number);
}

std::optional<int> WatchedProcess::wait_for_exit(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // The exit code alone would be too early, since a reader may still have buffered output to
    // append. Once all three hold, the collected texts are complete.
    auto ended = [this] { return m_exit.has_value() && m_output_ended && m_error_ended; };
    m_changed.wait_for(lock, limit, ended);
    return ended() ? m_exit : std::nullopt;
}

} // namespace test_support

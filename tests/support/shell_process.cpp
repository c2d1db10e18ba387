/*
 * Starts a child program with pipes on its standard input and standard error and follows it with
 * two threads. One appends what the child writes to a string, the other blocks until the child
 * ends and records how. Both publish under one mutex and wake one condition variable, on which the
 * waiting methods sleep. The destructor sees to the child's end first, since the threads it then
 * joins would otherwise go on waiting.
 */
#include "tests/support/shell_process.h"

#include "tests/support/spawn_with_pid.h"

#include <csignal>

std::unique_ptr<ShellProcess> ShellProcess::start(const std::string& program,
    const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment)
{
    std::vector<std::string> texts;
    for (const auto& [name, value] : environment)
        texts.push_back(name + "=" + value);
    // Pointers are taken only once `texts` is complete, because a growing vector moves its strings
    // and would leave earlier pointers dangling.
    std::vector<const char*> envp;
    for (const auto& text : texts)
        envp.push_back(text.c_str());
    envp.push_back(nullptr);
    std::vector<const char*> argv { program.c_str() };
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    GSubprocessLauncher* launcher = g_subprocess_launcher_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
    g_subprocess_launcher_set_environ(launcher, const_cast<gchar**>(envp.data()));
    GError* error = nullptr;
    auto [child, pid]
        = test_support::spawn_with_pid(launcher, argv.data(), test_support::ProcessGroup::Inherited, &error);
    g_object_unref(launcher);
    if (!child) {
        g_error_free(error);
        return nullptr;
    }
    std::unique_ptr<ShellProcess> process(new ShellProcess());
    process->m_child = child;
    process->m_pid = pid;
    // The threads use m_child at once, so it is set before they start. Their plain pointer stays
    // valid because the destructor joins them.
    process->m_reader = std::thread([p = process.get()] { p->read_standard_error(); });
    process->m_waiter = std::thread([p = process.get()] { p->wait_for_end(); });
    return process;
}

ShellProcess::~ShellProcess()
{
    // A limit of zero only looks whether the end is already recorded.
    if (!wait_for_exit(std::chrono::milliseconds(0))) {
        g_subprocess_send_signal(m_child, SIGTERM);
        if (!wait_for_exit(std::chrono::seconds(5)))
            g_subprocess_force_exit(m_child);
    }
    m_waiter.join();
    m_reader.join();
    g_object_unref(m_child);
}

int ShellProcess::pid() const
{
    return m_pid;
}

void ShellProcess::read_standard_error()
{
    GInputStream* stream = g_subprocess_get_stderr_pipe(m_child);
    char buffer[4096];
    for (;;) {
        // Read without the lock, so other methods are not held up while the child is silent.
        gssize count = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        if (count <= 0)
            break;
        std::lock_guard lock(m_mutex);
        m_standard_error.append(buffer, count);
        m_changed.notify_all();
    }
}

void ShellProcess::wait_for_end()
{
    g_subprocess_wait(m_child, nullptr, nullptr);
    ExitStatus status;
    status.ended = std::chrono::system_clock::now();
    status.exited = g_subprocess_get_if_exited(m_child);
    // A child killed by SIGTERM gives exited false, code 0 and signal 15.
    if (status.exited)
        status.code = g_subprocess_get_exit_status(m_child);
    else if (g_subprocess_get_if_signaled(m_child))
        status.signal = g_subprocess_get_term_sig(m_child);
    std::lock_guard lock(m_mutex);
    m_exit = status;
    m_changed.notify_all();
}

std::optional<ExitStatus> ShellProcess::wait_for_exit(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, limit, [this] { return m_exit.has_value(); });
    return m_exit;
}

std::string ShellProcess::standard_error() const
{
    std::lock_guard lock(m_mutex);
    return m_standard_error;
}

bool ShellProcess::wait_for_standard_error(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // `match` runs with the mutex held, so it must not call this object's locking methods.
    return m_changed.wait_for(lock, limit, [&] { return match(m_standard_error); });
}

#pragma once

// The shell as a child process of the test: started with exactly the environment the test gives,
// its standard error collected as it comes, and ended when the test is done with it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <gio/gio.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct ExitStatus {
    bool exited = false; // ended by itself with `code`
    int code = 0;
    int signal = 0; // when killed by a signal
    std::chrono::system_clock::time_point ended; // when the test saw the child end
};

// Thread-safe. The destructor ends a child that is still running (SIGTERM, then SIGKILL).
class ShellProcess {
public:
    // `environment` is the child's whole environment. Null when the program cannot be started.
    static std::unique_ptr<ShellProcess> start(const std::string& program,
        const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment);
    ~ShellProcess();

    int pid() const;
    std::optional<ExitStatus> wait_for_exit(std::chrono::milliseconds limit);
    std::string standard_error() const;
    // Waits until the standard error collected so far satisfies `match`.
    bool wait_for_standard_error(
        const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit);

private:
    ShellProcess() = default;
    void read_standard_error();
    void wait_for_end();

    GSubprocess* m_child = nullptr;
    int m_pid = 0;
    std::thread m_reader;
    std::thread m_waiter;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_standard_error;
    std::optional<ExitStatus> m_exit;
};

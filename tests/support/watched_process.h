#pragma once

// A child process that the test watches while it runs: what it writes to standard output and to
// standard error is collected as it comes, the test may wait for a text to appear and send it
// signals, and a process started in a process group of its own gets them as a terminal's
// Ctrl-C would give them, on the whole group.

#include "tests/support/child_process.h"
#include "tests/support/spawn_with_pid.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <gio/gio.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Thread-safe. The destructor kills a process (or its group) that is still running, and waits.
class WatchedProcess {
public:
    struct Options {
        EnvironmentChanges environment; // on top of the test's own environment
        std::filesystem::path working_folder; // the test's own when empty
        ProcessGroup group = ProcessGroup::Inherited;
    };
    // Throws when the program cannot be started.
    static std::unique_ptr<WatchedProcess> start(
        const std::vector<std::string>& arguments, const Options& options);
    ~WatchedProcess();

    int pid() const { return m_pid; }
    std::string standard_output() const;
    std::string standard_error() const;
    // Waits until the standard output collected so far satisfies `match`; false when the time
    // ran out or the output ended first.
    bool wait_for_output(
        const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit);
    // The same for standard error.
    bool wait_for_error(
        const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit);
    // To the process, or to its whole group when it has one of its own.
    void signal(int number);
    // The exit code, or minus the number of the signal that ended it, once the process has
    // ended and both its streams are closed (by it and by every process it left behind); none
    // while that has not happened.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit);

private:
    WatchedProcess() = default;
    void read(GInputStream* stream, std::string& into, bool& ended);
    bool wait_for(const std::string& text, const bool& ended,
        const std::function<bool(const std::string&)>& match, std::chrono::milliseconds limit);
    void wait_for_end();

    GSubprocess* m_child = nullptr;
    int m_pid = 0;
    ProcessGroup m_group = ProcessGroup::Inherited;
    std::thread m_output_reader;
    std::thread m_error_reader;
    std::thread m_waiter;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_output;
    std::string m_error;
    bool m_output_ended = false;
    bool m_error_ended = false;
    std::optional<int> m_exit;
};

} // namespace test_support

#pragma once

// Child processes for tests: started with arguments and changes to the environment, their
// standard output and error captured, and ended when the test lets go of them.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Variables to set (a value) or to remove (none); the rest is inherited.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct ProcessResult {
    int exit_code = -1; // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// A started process. Dropping it before wait() kills the process.
class ChildProcess {
public:
    static ChildProcess start(
        const std::vector<std::string>& arguments, const EnvironmentChanges& environment = {});
    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;
    ~ChildProcess();

    // Waits for the end, collecting both streams.
    ProcessResult wait();

private:
    struct Impl;
    explicit ChildProcess(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Starts the process and waits for it.
ProcessResult run_process(
    const std::vector<std::string>& arguments, const EnvironmentChanges& environment = {});

// The folder the test programs were built into (beside the running test).
std::string build_folder();

} // namespace test_support

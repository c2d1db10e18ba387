#pragma once

// Starts a program found by name on the search path, with no shell between and its arguments
// as a list, so that no argument (page text included) can become a command of its own.

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// Where the child's standard output and standard error go. Its standard input is always the
// program's own.
enum class ChildOutput {
    Inherit,
    Discard,
};

// How a waited-for child ended: its exit code, or nullopt when a signal ended it.
using ChildEnd = std::optional<int>;

// Any thread; blocks until the child has ended, with no time limit. The error is the system's
// text when the child could not be started or waited for.
std::expected<ChildEnd, std::string> run_program(const std::vector<std::string>& argv, ChildOutput output);

// Any thread; returns once the child runs. Nothing is kept of it: the child is reaped when it
// ends and its outcome is never seen. The error is the system's text for a failed start.
std::expected<void, std::string> start_program(const std::vector<std::string>& argv, ChildOutput output);

} // namespace shell

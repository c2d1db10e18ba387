#pragma once

// Runs a program found by name on the search path, with no shell between, and collects what it
// writes on standard output.

#include <expected>
#include <string>
#include <vector>

namespace platform {

// Any thread; blocks until the child has ended, with no time limit. The child's standard input
// is empty; its standard error is collected and dropped. The exit status is not examined. The
// error is the system's text when the child could not be started or its output not read.
std::expected<std::string, std::string> run_for_output(const std::vector<std::string>& argv);

} // namespace platform

#pragma once

// Start-up treats a few failures as broken invariants: the program cannot go on in a sensible
// state, so it says why on standard error and ends at once, without clean-up.

#include <string_view>

namespace platform {

// Any thread. Writes `message` and a line feed to standard error, then aborts the process.
[[noreturn]] void abort_on_broken_invariant(std::string_view message) noexcept;

} // namespace platform

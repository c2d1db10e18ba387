#pragma once

// The standard-error lines for calls dropped by the invoke-key check. Each drop is worth a line,
// but a page may send thousands a second, and a line for each would fill the log of whoever
// keeps it. So the first `first_lines` drops get a line each; after them at most one line a
// second is written, and it says how many drops went unwritten since the line before. Drops
// that no later drop follows stay uncounted: a flood that stops needs no line of its own.

#include <cstdint>
#include <optional>
#include <string>

namespace framework::detail {

class DroppedCallLog {
public:
    static constexpr int first_lines = 10;
    static constexpr std::int64_t quiet_microseconds = 1'000'000;

    // One thread (the main thread). A call was dropped at `now` (microseconds of a monotonic
    // clock): the line to write, without its line end, or nothing.
    std::optional<std::string> drop(std::int64_t now);

private:
    int m_lines = 0;
    std::int64_t m_last_line = 0;
    std::int64_t m_unwritten = 0;
};

} // namespace framework::detail

#include "framework/detail/ipc/dropped_call_log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using framework::detail::DroppedCallLog;

TEST(DroppedCallLog, FirstDropsEachGetALineThenOneASecondWithTheCountSkipped)
{
    const std::string line = "ipc: a call with a wrong invoke key was dropped";
    auto skipped = [&](int count) {
        return line + " (and " + std::to_string(count) + " more since the line before, not written)";
    };
    constexpr std::int64_t ms = 1000;
    struct Step {
        std::int64_t at; // microseconds
        std::string expected; // empty: no line
    };
    std::vector<Step> steps;
    // A burst: the first ten in the same instant are written, the rest of it is not.
    for (int i = 0; i < DroppedCallLog::first_lines; ++i)
        steps.push_back({ 5 * ms, line });
    for (int i = 0; i < 30; ++i)
        steps.push_back({ 5 * ms + i, "" });
    steps.insert(steps.end(),
        {
            // Still inside the second after the tenth line.
            { 1004 * ms, "" },
            // A second after the last line: one line for this drop and the 31 before it.
            { 1005 * ms, skipped(31) },
            { 1006 * ms, "" },
            { 2004 * ms, "" },
            { 2005 * ms, skipped(2) },
            // After a quiet spell the next drop is written at once, with nothing skipped.
            { 60000 * ms, line },
            { 60001 * ms, "" },
            { 61001 * ms, skipped(1) },
        });
    DroppedCallLog log;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("drop " + std::to_string(i) + " at " + std::to_string(steps[i].at) + " us");
        EXPECT_EQ(log.drop(steps[i].at).value_or(""), steps[i].expected);
    }
}

} // namespace

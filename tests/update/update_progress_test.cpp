/*
 * Checks the percentage worked out from a received and an announced size, and the JSON text built
 * from the result.
 */
#include "src/update/update_progress.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(UpdateProgress, PercentOfTheAnnouncedSize)
{
    // The largest 64-bit count: multiplying it by 100 in 64 bits would wrap, so these rows fail a
    // percentage computed that way.
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    struct {
        std::uint64_t received;
        std::uint64_t total;
        std::int32_t percent;
    } cases[] = {
        { 333, 1000, 33 },
        { 666, 1000, 67 },
        { 1000, 1000, 100 },
        { 0, 1000, 0 },
        // Halves go away from zero.
        { 5, 1000, 1 },
        { 4, 1000, 0 },
        { 1, 200, 1 },
        { 1999, 2000, 100 },
        // A download larger than announced reports 100, however large.
        { 1001, 1000, 100 },
        { most, 1, 100 },
        { most, most, 100 },
        { 0, 0, -1 },
        { 1000, 0, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.received) + " of " + std::to_string(c.total));
        // The whole struct is compared, so 1001 of 1000 must keep received at 1001 while percent
        // stops at 100.
        EXPECT_EQ(shell::make_update_progress(c.received, c.total),
            (shell::UpdateProgress { c.received, c.total, c.percent }));
    }
}

TEST(UpdateProgress, PayloadKeepsItsMembersInOrder)
{
    EXPECT_EQ(shell::update_progress_payload(shell::make_update_progress(333, 1000)).dump(),
        R"({"received":333,"total":1000,"percent":33})");
    // The largest count must appear with all its digits, which a double could not hold.
    EXPECT_EQ(shell::update_progress_payload(shell::make_update_progress(18446744073709551615u, 0)).dump(),
        R"({"received":18446744073709551615,"total":0,"percent":-1})");
}

} // namespace

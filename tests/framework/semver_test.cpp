/*
 * Checks parse_semver against two tables: texts that must give the five parts of a version, and
 * texts that must give one particular error. Together they pin down the range of the numbers, the
 * rule on leading zeros and the characters an identifier may hold.
 */
#include "framework/config/semver.h"

#include <gtest/gtest.h>

namespace framework::config {
namespace {

TEST(SemVer, ParsesVersions)
{
    // The two strings are what follows the hyphen and the plus, without those marks, and are empty
    // when absent. 18446744073709551615 is the largest 64-bit unsigned value and still parses.
    // Leading zeros are fine in build identifiers ("001") and in pre-release identifiers that are
    // not all digits ("0a", "01-b").
    const struct {
        std::string_view input;
        SemVer expected;
    } cases[] = {
        { "1.1.0", { 1, 1, 0, "", "" } },
        { "0.0.0", { 0, 0, 0, "", "" } },
        { "10.20.30", { 10, 20, 30, "", "" } },
        { "18446744073709551615.0.0", { 18446744073709551615u, 0, 0, "", "" } },
        { "1.0.0-alpha", { 1, 0, 0, "alpha", "" } },
        { "1.0.0-alpha.1", { 1, 0, 0, "alpha.1", "" } },
        { "1.0.0-0.3.7", { 1, 0, 0, "0.3.7", "" } },
        { "1.0.0-x-y-z.--", { 1, 0, 0, "x-y-z.--", "" } },
        { "1.0.0-0a.01-b", { 1, 0, 0, "0a.01-b", "" } },
        { "1.0.0+001", { 1, 0, 0, "", "001" } },
        { "1.0.0+exp.sha.5114f85", { 1, 0, 0, "", "exp.sha.5114f85" } },
        { "1.0.0-beta+exp-sha.5", { 1, 0, 0, "beta", "exp-sha.5" } },
        { "1.0.0-rc.1+build-1", { 1, 0, 0, "rc.1", "build-1" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto parsed = parse_semver(c.input);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.expected);
    }
}

TEST(SemVer, RefusesWhatIsNotOneVersion)
{
    // The error tells where parsing stopped: "1.2." runs out of input, while "1..3" meets a dot
    // where a digit belongs. One more than the 64-bit maximum is an overflow, not a wrapped
    // number. After a hyphen or plus, a missing identifier is empty_identifier, also between two
    // dots or right before the plus.
    const struct {
        std::string_view input;
        SemverError expected;
    } cases[] = {
        { "", SemverError::empty },
        { "1", SemverError::unexpected_end },
        { "1.2", SemverError::unexpected_end },
        { "1.2.", SemverError::unexpected_end },
        { "1..3", SemverError::unexpected_character },
        { "v1.2.3", SemverError::unexpected_character },
        { " 1.2.3", SemverError::unexpected_character },
        { "1.2.3 ", SemverError::unexpected_character },
        { "1.2.3.4", SemverError::unexpected_character },
        { "1.-2.3", SemverError::unexpected_character },
        { "01.2.3", SemverError::leading_zero },
        { "1.02.3", SemverError::leading_zero },
        { "1.2.00", SemverError::leading_zero },
        { "18446744073709551616.0.0", SemverError::overflow },
        { "1.2.3-", SemverError::empty_identifier },
        { "1.2.3+", SemverError::empty_identifier },
        { "1.2.3-a..b", SemverError::empty_identifier },
        { "1.2.3-a.", SemverError::empty_identifier },
        { "1.2.3-+b", SemverError::empty_identifier },
        { "1.2.3-01", SemverError::leading_zero },
        { "1.2.3-a.00", SemverError::leading_zero },
        { "1.2.3-a_b", SemverError::unexpected_character },
        { "1.2.3+b+c", SemverError::unexpected_character },
        { "1.2.3-\xc3\xa9", SemverError::unexpected_character },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto parsed = parse_semver(c.input);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error(), c.expected);
    }
}

} // namespace
} // namespace framework::config

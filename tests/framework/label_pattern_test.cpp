/*
 * Checks label matching through one table of pattern, label and expected verdict. A star covers a
 * run of characters of whatever length, zero included, and the pattern has to account for the
 * whole label, so "main" does not match "main-1".
 */
#include "framework/access/label_pattern.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(LabelPattern, Matches)
{
    // Pieces between stars claim their characters in order and cannot share them. For "a*bc*bc"
    // the label "abcbc" has a "bc" for each piece, while "abc" has one "bc" for two pieces and
    // does not match.
    struct {
        const char* pattern;
        const char* label;
        bool matches;
    } cases[] = {
        { "main", "main", true },
        { "main", "mai", false },
        { "main", "main-1", false },
        { "", "", true },
        { "", "x", false },
        { "*", "", true },
        { "*", "anything at all", true },
        { "private-*", "private-", true },
        { "private-*", "private-x-y", true },
        { "private-*", "private", false },
        { "*-end", "a-end", true },
        { "*-end", "-end", true },
        { "*-end", "-endx", false },
        { "a*b*c", "abc", true },
        { "a*b*c", "aXbYc", true },
        { "a*b*c", "abbc", true },
        { "a*b*c", "acb", false },
        // The first and last pieces must not share characters of the label.
        { "ab*ba", "aba", false },
        { "ab*ba", "abba", true },
        { "a**b", "ab", true },
        { "a*b*b", "abb", true },
        { "a*bc*bc", "abcbc", true },
        { "a*bc*bc", "abc", false },
        // Characters other than the star stand for themselves.
        { "a?c", "abc", false },
        { "a?c", "a?c", true },
        { "[ab]", "a", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.label);
        EXPECT_EQ(
            framework::access::label_matches(framework::access::parse_label_pattern(c.pattern), c.label),
            c.matches);
    }
}

} // namespace

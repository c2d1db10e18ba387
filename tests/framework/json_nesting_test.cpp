#include "framework/detail/json/nesting.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string nested(std::size_t depth, const std::string& inside = "")
{
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

bool within(const std::string& text, std::size_t limit)
{
    return framework::detail::json_nesting_within(
        { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() }, limit);
}

TEST(JsonNesting, CountsArraysAndObjectsOutsideStrings)
{
    struct {
        std::string text;
        std::size_t limit;
        bool expected;
    } cases[] = {
        { "", 0, true },
        { "5", 0, true },
        { "[]", 0, false },
        { "[]", 1, true },
        { R"({"a":[1,{"b":[]}]})", 4, true },
        { R"({"a":[1,{"b":[]}]})", 3, false },
        // Siblings do not add up: only the deepest path counts.
        { "[[],[],[[]]]", 3, true },
        { "[[],[],[[]]]", 2, false },
        // Brackets in strings, escaped quotes among them, are text.
        { R"(["[[[[", "{{{{"])", 1, true },
        { R"(["\"[[[[", "\\", "]"])", 1, true },
        { R"(["\\"][[]])", 1, false },
        { R"({"k\"[":"v"})", 1, true },
        { nested(128), 128, true },
        { nested(129), 128, false },
        { nested(128, R"("]]]]")"), 128, true },
        { nested(10000), 128, false },
        // Closing brackets that open nothing do not lend depth to what follows.
        { "]]]]" + nested(129), 128, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40) + " limit " + std::to_string(c.limit));
        EXPECT_EQ(within(c.text, c.limit), c.expected);
    }
}

} // namespace

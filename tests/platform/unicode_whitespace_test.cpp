#include "platform/text/unicode_whitespace.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(UnicodeWhitespace, TrimsBothEnds)
{
    using namespace std::string_view_literals;
    const struct {
        std::string_view input;
        std::string_view expected;
    } cases[] = {
        { "", "" }, { "0", "0" }, { "  0  ", "0" }, { " \t\n\v\f\r0\r\n", "0" }, { "a b", "a b" },
        { "\xc2\xa0"
          "0\xe3\x80\x80",
            "0" }, // no-break space, ideographic space
        { "\xc2\x85"
          "0\xe2\x80\xa8",
            "0" }, // next line, line separator
        { "\xe2\x80\x8b"
          "0",
            "\xe2\x80\x8b"
            "0" }, // zero-width space is not white space
        { "   ", "" }, { "\xc2\xa0\xe2\x80\x83", "" },
        { "0\xa0", "0\xa0" }, // a lone continuation byte is not U+00A0
        { "\xa0 0", "\xa0 0" }, { "\0 0"sv, "\0 0"sv }, // U+0000 is not white space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        EXPECT_EQ(trim_unicode_whitespace(c.input), c.expected);
    }
}

} // namespace
} // namespace platform

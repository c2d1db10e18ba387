#include "platform/text/script_string_literal.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(ScriptStringLiteral, EscapesWhatCouldBreakOrHide)
{
    using namespace std::string_view_literals;
    const struct {
        std::string_view input;
        std::string_view expected;
    } cases[] = {
        { "", R"("")" }, { "fa", R"("fa")" }, { "it's a space", R"("it's a space")" },
        { R"(say "hi")", R"("say \"hi\"")" }, { R"(C:\dir\)", R"("C:\\dir\\")" },
        { "a\tb\rc\nd", R"("a\tb\rc\nd")" }, { "\0"sv, R"("\0")" }, { "a\0b"sv, R"("a\0b")" },
        // Before a digit "\0" would start an octal escape.
        { "\0"
          "1"sv,
            R"("\u{0}1")" },
        { "\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")" }, // Cc
        { "\xc2\x85", R"("\u{85}")" }, // Cc, next line
        { "\xc2\xad\xe2\x80\x8b\xe2\x80\x8e\xef\xbb\xbf", R"("\u{ad}\u{200b}\u{200e}\u{feff}")" }, // Cf
        { "e\xcc\x81", R"("e\u{301}")" }, // combining acute accent
        { "\xd8\xa8\xd9\x90", R"("ب\u{650}")" }, // Persian letter with kasra
        { "\xe2\x80\x8c", R"("\u{200c}")" }, // zero-width non-joiner: Cf and Grapheme_Extend
        { "a\xe2\x80\xa8"
          "b\xe2\x80\xa9",
            R"("a\u{2028}b\u{2029}")" }, // Zl, Zp
        { "\xc2\xa0\xe3\x80\x80", R"("\u{a0}\u{3000}")" }, // Zs other than the space
        { "\xee\x80\x80\xf3\xb0\x80\x80", R"("\u{e000}\u{f0000}")" }, // Co
        { "\xef\xbf\xbe\xf0\xaf\xbf\xbe", R"("\u{fffe}\u{2fffe}")" }, // Cn
        { "\xda\xaf\xdb\x8c\xd8\xaa\xdb\x8c\xd8\xa8\xd8\xa7\xd9\x81",
            "\"\xda\xaf\xdb\x8c\xd8\xaa\xdb\x8c\xd8\xa8\xd8\xa7\xd9\x81\"" },
        { "\xf0\x9f\x93\xa1 \xc2\xb7", "\"\xf0\x9f\x93\xa1 \xc2\xb7\"" },
        { "https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17",
            R"("https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17")" },
        // Attempts to end the string or the statement stay inside the literal.
        { R"("; alert(1); ")", R"("\"; alert(1); \"")" },
        { R"(\"; alert(1); //)", R"("\\\"; alert(1); //")" }, { "x\n;alert(1)//", R"("x\n;alert(1)//")" },
        { "</script><script>alert(1)</script>", R"("</script><script>alert(1)</script>")" },
        // Ill-formed UTF-8 is read as U+FFFD, so the script stays valid text.
        { "a\xff"
          "b\xc3",
            "\"a\xef\xbf\xbd"
            "b\xef\xbf\xbd\"" },
        { "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"" }, // an encoded surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        EXPECT_EQ(platform::script_string_literal(c.input), c.expected);
    }
}

} // namespace
} // namespace shell

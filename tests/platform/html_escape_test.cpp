#include "platform/text/html_escape.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(HtmlEscape, MarkupCharacters)
{
    const struct {
        std::string_view input;
        std::string_view expected;
    } cases[] = {
        { "", "" },
        { "Worldloom", "Worldloom" },
        { "a & b", "a &amp; b" },
        { "&amp;", "&amp;amp;" },
        { "&lt;&gt;", "&amp;lt;&amp;gt;" },
        { "</title><script>x()</script>", "&lt;/title&gt;&lt;script&gt;x()&lt;/script&gt;" },
        { "\"><img src=x onerror=y>", "&quot;&gt;&lt;img src=x onerror=y&gt;" },
        { "it's", "it's" },
        { "\xda\xaf\xdb\x8c & \xc2\xb7", "\xda\xaf\xdb\x8c &amp; \xc2\xb7" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(platform::html_escape(c.input), c.expected);
    }
}

} // namespace
} // namespace shell

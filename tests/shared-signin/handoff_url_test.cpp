/*
 * Table-driven checks of the steps behind a session link: bytes are percent-encoded, a page
 * address is cut down to a path on the site, and ticket and path become query values behind the
 * configured origin.
 */
#include "config/settings/build_settings.h"
#include "shared-signin/src/url/handoff_url.h"

#include <gtest/gtest.h>

TEST(HandoffUrl, PercentEncode)
{
    // Encoding goes byte by byte, so C3 A9 gives two escapes. The explicit length 3 keeps the NUL,
    // where a bare literal would end after "a".
    struct {
        std::string input, expected;
    } cases[] = {
        { "", "" },
        { "AZaz09-._~", "AZaz09-._~" },
        { "/?=& ", "%2F%3F%3D%26%20" },
        { "a+b", "a%2Bb" },
        { "\xC3\xA9", "%C3%A9" },
        { std::string("a\0b", 3), "a%00b" },
        { "%", "%25" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(shared_signin::percent_encode(c.input), c.expected);
    }
}

TEST(HandoffUrl, NormalizeNextPath)
{
    struct {
        std::string input, expected;
    } cases[] = {
        { "https://kavel.ir/panel/worldloom?standalone=1&sv=1.1.0.17",
            "/panel/worldloom?standalone=1&sv=1.1.0.17" },
        { "https://kavel.ir", "/" },
        { "https://kavel.ir?x=1", "/?x=1" },
        { "https://kavel.ir#top", "/#top" },
        { "https://kavel.ir//evil.example/x", "/evil.example/x" },
        { "///name", "/name" },
        { "//", "/" },
        { "   ", "/" },
        { "", "/" },
        { " \xC2\xA0https://kavel.ir/a\xE3\x80\x80", "/a" },
        { "kavel.ir/a/b", "/a/b" },
        { "a://b://c/d", "/c/d" },
        { "/p?q#f", "/p?q#f" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(shared_signin::normalize_next_path(c.input), c.expected);
    }
}

TEST(HandoffUrl, CarriesTicketAndEncodedNextPath)
{
    EXPECT_EQ(shared_signin::session_handoff_url("Tk0123456789abcdef", "/panel/worldloom?standalone=1"),
        config::build_settings().web_origin
            + "/api/sso/session?ticket=Tk0123456789abcdef&next=%2Fpanel%2Fworldloom%3Fstandalone%3D1");
    // An unescaped "&" in the ticket would start a second "next" parameter.
    EXPECT_EQ(shared_signin::session_handoff_url("a&next=/x", "/"),
        config::build_settings().web_origin + "/api/sso/session?ticket=a%26next%3D%2Fx&next=%2F");
}

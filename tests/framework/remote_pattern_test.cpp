/*
 * Checks how text becomes a remote pattern. Two tables go through parse_remote_pattern, one of
 * forms it must split into scheme, host and port, the other of forms it must refuse. A death test
 * covers the variant that aborts instead of returning an error.
 */
#include "framework/access/remote_pattern.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using framework::access::HostMatch;

TEST(RemotePattern, Parses)
{
    struct {
        const char* text;
        HostMatch host_match;
        const char* host;
        std::optional<std::uint16_t> port;
    } cases[] = {
        { "https://kavel.ir", HostMatch::Exact, "kavel.ir", std::nullopt },
        { "https://KAVEL.ir", HostMatch::Exact, "kavel.ir", std::nullopt },
        // The default port is no port: the pattern stands for the same origin.
        { "https://kavel.ir:443", HostMatch::Exact, "kavel.ir", std::nullopt },
        { "https://localhost:8443", HostMatch::Exact, "localhost", 8443 },
        { "https://*.kavel.ir", HostMatch::AnySubdomain, ".kavel.ir", std::nullopt },
        { "https://*.localhost:8443", HostMatch::AnySubdomain, ".localhost", 8443 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto pattern = framework::access::parse_remote_pattern(c.text);
        ASSERT_TRUE(pattern.has_value()) << pattern.error();
        EXPECT_EQ(pattern->text, c.text);
        EXPECT_EQ(pattern->scheme, "https");
        EXPECT_EQ(pattern->host_match, c.host_match);
        EXPECT_EQ(pattern->host, c.host);
        EXPECT_EQ(pattern->port, c.port);
    }
}

TEST(RemotePattern, RefusesWhatItCannotMean)
{
    // Even a lone slash after the host is refused, a star must be the whole first label, and 99999
    // does not fit a 16-bit port.
    const char* cases[] = {
        "kavel.ir",
        "://kavel.ir",
        "https://",
        "https://kavel.ir/",
        "https://kavel.ir/app/*",
        "https://kavel.ir?x",
        "https://kavel.ir#x",
        "https://user@kavel.ir",
        "https://ka*vel.ir",
        "https://*kavel.ir",
        "https://*.*.kavel.ir",
        "https://kavel.ir:99999",
        "https://kavel.ir:port",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto pattern = framework::access::parse_remote_pattern(text);
        ASSERT_FALSE(pattern.has_value());
        // The error has to quote the refused text, so that a reader can tell which pattern failed.
        EXPECT_NE(pattern.error().find(text), std::string::npos) << pattern.error();
    }
}

TEST(RemotePatternDeathTest, BuiltInPatternThatFailsAborts)
{
    // The expectation is a regular expression matched against the child's error output, hence the
    // escaped parentheses.
    EXPECT_DEATH(framework::access::parse_remote_pattern_or_abort("https://kavel.ir/app"),
        "^called `Result::unwrap\\(\\)` on an `Err` value: remote pattern `https://kavel.ir/app`");
}

} // namespace

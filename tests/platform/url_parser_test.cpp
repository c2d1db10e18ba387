#include "platform/url/url.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::parse_url;
using platform::Url;
using platform::UrlError;

// Cases of the Web Platform Tests table that this parser does not pass, by input and base, with
// the reason. Only non-special schemes may appear here: every http, https, ws, wss, ftp and
// file case must pass.
struct KnownFailure {
    std::string_view input;
    std::optional<std::string_view> base;
    std::string_view reason;
};

const std::vector<KnownFailure> known_failures = {};

std::optional<std::string> string_or_null(const nlohmann::json& value)
{
    if (value.is_null())
        return std::nullopt;
    return value.get<std::string>();
}

// The scheme a case is about: the input's own, or the base's for a relative input. Used only to
// keep special schemes off the list of known failures.
std::string scheme_of_case(const std::string& input, const std::optional<std::string>& base)
{
    std::string scheme;
    bool leading = true;
    for (char c : input) {
        if (c == '\t' || c == '\n' || c == '\r' || (leading && static_cast<unsigned char>(c) <= 0x20))
            continue;
        leading = false;
        if (c == ':')
            return scheme.empty() ? std::string() : scheme;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            break;
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return base ? scheme_of_case(*base, std::nullopt) : std::string();
}

bool is_special(const std::string& scheme)
{
    static const std::set<std::string> special = { "http", "https", "ws", "wss", "ftp", "file" };
    return special.contains(scheme);
}

// Everything in which the parser's answer differs from the expected one, or "" when none.
std::string mismatches(
    const nlohmann::json& expected, const std::optional<std::string>& input_base, const std::string& input)
{
    std::optional<Url> base;
    if (input_base) {
        auto parsed = parse_url(*input_base);
        if (parsed)
            base = std::move(*parsed);
    }
    std::optional<Url> url;
    if (!input_base || base) {
        auto parsed = parse_url(input, base ? &*base : nullptr);
        if (parsed)
            url = std::move(*parsed);
    }

    if (expected.value("failure", false))
        return url ? "parsed as " + url->href() + " but must fail" : "";
    if (!url)
        return "failed but must parse";

    std::string out;
    auto check = [&](const char* key, const std::string& actual) {
        if (expected.contains(key) && expected[key].get<std::string>() != actual)
            out += std::string(key) + ": \"" + actual + "\" instead of \"" + expected[key].get<std::string>()
                + "\"; ";
    };
    check("href", url->href());
    check("protocol", url->protocol());
    check("username", url->username);
    check("password", url->password);
    check("host", url->host_with_port());
    check("hostname", url->hostname());
    check("port", url->port_text());
    check("pathname", url->pathname());
    check("search", url->search());
    check("hash", url->hash());
    check("origin", url->origin());
    return out;
}

TEST(UrlParser, WebPlatformTestsTable)
{
    std::ifstream file(KAVEL_URL_TEST_DATA);
    ASSERT_TRUE(file) << KAVEL_URL_TEST_DATA;
    const nlohmann::json table = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(table.is_array());

    std::set<std::pair<std::string, std::optional<std::string>>> excluded;
    for (const KnownFailure& known : known_failures)
        excluded.emplace(std::string(known.input),
            known.base ? std::optional<std::string>(std::string(*known.base)) : std::nullopt);

    int cases = 0;
    int passed = 0;
    for (const nlohmann::json& entry : table) {
        if (entry.is_string())
            continue; // a comment
        ++cases;
        const std::string input = entry["input"].get<std::string>();
        const std::optional<std::string> base = string_or_null(entry["base"]);
        SCOPED_TRACE("input \"" + input + "\", base " + (base ? "\"" + *base + "\"" : "null"));

        const std::string problems = mismatches(entry, base, input);
        const bool known = excluded.contains({ input, base });
        if (problems.empty())
            ++passed;
        if (known) {
            EXPECT_FALSE(is_special(scheme_of_case(input, base)))
                << "special-scheme cases may not be listed as known failures";
            EXPECT_FALSE(problems.empty()) << "passes now: take it off the list of known failures";
        } else {
            EXPECT_TRUE(problems.empty()) << problems;
        }
    }
    std::printf("URL cases passed: %d of %d\n", passed, cases);
    EXPECT_EQ(cases, 869);
}

// Addresses as the shell meets them: the panel host with and without ports, hosts that only look
// like the panel host, international names, pages with opaque origins, and broken UTF-8.
TEST(UrlParser, ShellAddresses)
{
    struct {
        const char* input;
        const char* base; // nullptr: none
        const char* href; // nullptr: the input must fail with `error`
        const char* hostname;
        const char* origin;
        UrlError error;
    } cases[] = {
        { "https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17", nullptr,
            "https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17", "kavel.ir", "https://kavel.ir", {} },
        { "https://localhost:8443/app/worldloom", nullptr, "https://localhost:8443/app/worldloom",
            "localhost", "https://localhost:8443", {} },
        { "https://kavel.ir:443/app", nullptr, "https://kavel.ir/app", "kavel.ir", "https://kavel.ir", {} },
        { "HTTPS://KAVEL.IR/App", nullptr, "https://kavel.ir/App", "kavel.ir", "https://kavel.ir", {} },
        { "https://%6B%61vel.ir/", nullptr, "https://kavel.ir/", "kavel.ir", "https://kavel.ir", {} },
        { "https://ｋａｖｅｌ.ir/", nullptr, "https://kavel.ir/", "kavel.ir", "https://kavel.ir", {} },
        { "https://[::1]:8443/", nullptr, "https://[::1]:8443/", "[::1]", "https://[::1]:8443", {} },
        // Look-alikes of the panel host: none of them is kavel.ir.
        { "https://kavel.ir.evil.test/app", nullptr, "https://kavel.ir.evil.test/app", "kavel.ir.evil.test",
            "https://kavel.ir.evil.test", {} },
        { "https://kavel.ir%2eevil.test/", nullptr, "https://kavel.ir.evil.test/", "kavel.ir.evil.test",
            "https://kavel.ir.evil.test", {} },
        { "https://kavel.ir。evil.test/", nullptr, "https://kavel.ir.evil.test/", "kavel.ir.evil.test",
            "https://kavel.ir.evil.test", {} },
        { "https://kavel.ir@evil.test/", nullptr, "https://kavel.ir@evil.test/", "evil.test",
            "https://evil.test", {} },
        { "https://kavel.ir:8443@evil.test/", nullptr, "https://kavel.ir:8443@evil.test/", "evil.test",
            "https://evil.test", {} },
        { "https://evil.test\\@kavel.ir/", nullptr, "https://evil.test/@kavel.ir/", "evil.test",
            "https://evil.test", {} },
        { "https://KAVEL.IR./", nullptr, "https://kavel.ir./", "kavel.ir.", "https://kavel.ir.", {} },
        // International names.
        { "https://bücher.example/", nullptr, "https://xn--bcher-kva.example/", "xn--bcher-kva.example",
            "https://xn--bcher-kva.example", {} },
        { "https://ایران.ir/", nullptr, "https://xn--mgba3a4f16a.ir/", "xn--mgba3a4f16a.ir",
            "https://xn--mgba3a4f16a.ir", {} },
        // Pages without a host have opaque origins.
        { "about:blank", nullptr, "about:blank", "", "null", {} },
        { "data:text/html,<p>hi</p>", nullptr, "data:text/html,<p>hi</p>", "", "null", {} },
        // Relative addresses.
        { "/app/worldloom?x=1", "https://kavel.ir/app/", "https://kavel.ir/app/worldloom?x=1", "kavel.ir",
            "https://kavel.ir", {} },
        { "../signin#top", "https://kavel.ir:8443/app/worldloom", "https://kavel.ir:8443/signin#top",
            "kavel.ir", "https://kavel.ir:8443", {} },
        // Broken UTF-8: one U+FFFD for each maximal ill-formed part, as the web's decoder gives.
        { "https://kavel.ir/\xE2\x82", nullptr, "https://kavel.ir/%EF%BF%BD", "kavel.ir", "https://kavel.ir",
            {} },
        { "https://kavel.ir/\xF0\x9F\x98x", nullptr, "https://kavel.ir/%EF%BF%BDx", "kavel.ir",
            "https://kavel.ir", {} },
        { "https://kavel.ir/\xC0\xAF", nullptr, "https://kavel.ir/%EF%BF%BD%EF%BF%BD", "kavel.ir",
            "https://kavel.ir", {} },
        { "https://kavel.ir/?\xED\xA0\x80", nullptr, "https://kavel.ir/?%EF%BF%BD%EF%BF%BD%EF%BF%BD",
            "kavel.ir", "https://kavel.ir", {} },
        { "https://kavel\xFF.ir/", nullptr, nullptr, nullptr, nullptr, UrlError::InvalidDomain },
        // Failures, with the reason the start-up message gives.
        { "kavel.ir/app", nullptr, nullptr, nullptr, nullptr, UrlError::RelativeWithoutBase },
        { "https:///", nullptr, nullptr, nullptr, nullptr, UrlError::EmptyHost },
        { "https://kavel.ir:99999/", nullptr, nullptr, nullptr, nullptr, UrlError::InvalidPort },
        { "https://exa mple.ir/", nullptr, nullptr, nullptr, nullptr, UrlError::InvalidHostCharacter },
        { "https://xn--a.ir/", nullptr, nullptr, nullptr, nullptr, UrlError::InvalidDomain },
        { "http://0x100.1.1.1/", nullptr, nullptr, nullptr, nullptr, UrlError::InvalidIpv4Address },
        { "https://[::1/", nullptr, nullptr, nullptr, nullptr, UrlError::InvalidIpv6Address },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.input);
        std::optional<Url> base;
        if (row.base)
            base = parse_url(row.base).value();
        auto url = parse_url(row.input, base ? &*base : nullptr);
        if (!row.href) {
            ASSERT_FALSE(url) << url->href();
            EXPECT_EQ(url.error(), row.error) << platform::url_error_text(url.error());
            continue;
        }
        ASSERT_TRUE(url) << platform::url_error_text(url.error());
        EXPECT_EQ(url->href(), row.href);
        EXPECT_EQ(url->hostname(), row.hostname);
        EXPECT_EQ(url->origin(), row.origin);
        // What the shell hands on must read back as the same address.
        auto again = parse_url(url->href());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->href(), url->href());
    }
}

} // namespace

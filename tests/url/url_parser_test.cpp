/*
 * Runs the URL parser over a JSON table of cases and reports where its answers differ from the
 * expected ones. The test hands each entry that is not a string to mismatches(), which parses the
 * base, then the input against it, and returns an empty text when all agrees. A case listed in
 * known_failures must fail and may not have a special scheme; the others must pass. The number of
 * cases is checked last, so a table that lost or gained entries is noticed.
 */
#include "platform/url/url.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace {

using platform::parse_url;
using platform::Url;
using platform::UrlError;

// Cases of the Web Platform Tests table that this parser does not pass, by input and base, with
// the reason. Only non-special schemes may appear here: every http, https, ws, wss, ftp and
// file case must pass.
struct KnownFailure {
    std::string_view input;
    // No base and an empty base are different keys when a case is looked up.
    std::optional<std::string_view> base;
    std::string_view reason;
};

constexpr KnownFailure known_failures[] = {
};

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
        // Tabs and line breaks are skipped anywhere, other control characters and spaces only at
        // the start, so " HT\tTP:x" gives "http".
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
std::string mismatches(const nlohmann::json& expected, const std::optional<std::string>& input_base,
    const std::string& input)
{
    std::optional<Url> base;
    if (input_base) {
        auto parsed = parse_url(*input_base);
        if (parsed)
            base = std::move(*parsed);
    }
    std::optional<Url> url;
    // When a base is given but does not parse, the input is not tried and the case counts as a
    // failed parse.
    if (!input_base || base) {
        auto parsed = parse_url(input, base ? &*base : nullptr);
        if (parsed)
            url = std::move(*parsed);
    }

    // An entry that expects failure ends here, as it has no parts to compare.
    if (expected.value("failure", false))
        return url ? "parsed as " + url->href() + " but must fail" : "";
    if (!url)
        return "failed but must parse";

    std::string out;
    auto check = [&](const char* key, const std::string& actual) {
        // A key the entry lacks is not checked; differences add up, so one run shows them all.
        if (expected.contains(key) && expected[key].get<std::string>() != actual)
            out += std::string(key) + ": \"" + actual + "\" instead of \"" + expected[key].get<std::string>() + "\"; ";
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
    // With exceptions off, malformed JSON gives a discarded value, which the array check below
    // turns into a test failure.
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
            // A listed case that starts to pass fails the test, which keeps the list from going
            // stale.
            EXPECT_FALSE(problems.empty()) << "passes now: take it off the list of known failures";
        } else {
            EXPECT_TRUE(problems.empty()) << problems;
        }
    }
    std::printf("URL cases passed: %d of %d\n", passed, cases);
    EXPECT_EQ(cases, 869);
}

} // namespace

/*
 * Parses a semantic version from left to right. The view `rest` shrinks as each part is taken:
 * three numbers, then an optional pre-release part, then an optional build part. The first rule
 * broken ends the parse with its error.
 */
#include "framework/config/semver.h"

#include "platform/expected/try.h"

#include <charconv>

namespace framework::config {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_identifier_character(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Reads one of the three number parts from the front of `rest` and removes it.
std::expected<std::uint64_t, SemverError> take_number(std::string_view& rest)
{
    std::size_t length = 0;
    while (length < rest.size() && is_digit(rest[length]))
        ++length;
    if (length == 0)
        return std::unexpected(
            rest.empty() ? SemverError::unexpected_end : SemverError::unexpected_character);
    // "0" passes and "10" passes, but "01" is refused.
    if (length > 1 && rest[0] == '0')
        return std::unexpected(SemverError::leading_zero);
    std::uint64_t value = 0;
    // The characters are known to be digits, so the one failure possible here is a value above
    // 2^64 - 1.
    if (std::from_chars(rest.data(), rest.data() + length, value).ec != std::errc {})
        return std::unexpected(SemverError::overflow);
    rest.remove_prefix(length);
    return value;
}

enum class IdentifierRule { pre_release, build };

// Checks a whole pre-release or build part. Only pre-release identifiers that are all digits
// refuse a leading zero: build identifiers are free-form metadata.
std::expected<void, SemverError> check_identifiers(std::string_view part, IdentifierRule rule)
{
    for (;;) {
        const auto dot = part.find('.');
        const auto identifier = part.substr(0, dot);
        // Catches "", "a..b" and "a.": after a final dot is removed, the next round sees an empty
        // part.
        if (identifier.empty())
            return std::unexpected(SemverError::empty_identifier);
        bool numeric = true;
        for (char c : identifier) {
            if (!is_identifier_character(c))
                return std::unexpected(SemverError::unexpected_character);
            numeric = numeric && is_digit(c);
        }
        // "01" is refused here, while "0" and "0a" pass.
        if (rule == IdentifierRule::pre_release && numeric && identifier.size() > 1 && identifier[0] == '0')
            return std::unexpected(SemverError::leading_zero);
        if (dot == std::string_view::npos)
            return {};
        part.remove_prefix(dot + 1);
    }
}

} // namespace

std::expected<SemVer, SemverError> parse_semver(std::string_view text)
{
    if (text.empty())
        return std::unexpected(SemverError::empty);

    SemVer version;
    std::string_view rest = text;
    std::uint64_t* const parts[] = { &version.major, &version.minor, &version.patch };
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            // "1.2" fails here; "1.2." gets past the dot and fails in take_number with the same
            // error.
            if (rest.empty())
                return std::unexpected(SemverError::unexpected_end);
            if (rest[0] != '.')
                return std::unexpected(SemverError::unexpected_character);
            rest.remove_prefix(1);
        }
        auto number = TRY(take_number(rest));
        *parts[i] = number;
    }

    if (!rest.empty() && rest[0] != '-' && rest[0] != '+')
        return std::unexpected(SemverError::unexpected_character);
    if (!rest.empty() && rest[0] == '-') {
        // The pre-release part runs to the first "+"; hyphens inside it are ordinary characters.
        const auto plus = rest.find('+');
        // With "-rc.1+b5" the plus is at 5, so the part is the 4 characters "rc.1", and removing 1
        // + 4 leaves "+b5".
        const auto part = rest.substr(1, plus == std::string_view::npos ? std::string_view::npos : plus - 1);
        TRY(check_identifiers(part, IdentifierRule::pre_release));
        version.pre_release = part;
        rest.remove_prefix(1 + part.size());
    }
    // Whatever is left begins with "+". A second "+" is not an identifier character, so
    // "1.2.3+a+b" is refused.
    if (!rest.empty()) {
        const auto part = rest.substr(1);
        TRY(check_identifiers(part, IdentifierRule::build));
        version.build = part;
    }
    return version;
}

} // namespace framework::config

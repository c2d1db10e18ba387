#pragma once

// Semantic versions (https://semver.org/spec/v2.0.0.html): the package version is kept parsed so
// that it compares as a version, not as text.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace framework::config {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    // The dot-separated identifiers after "-" and after "+", without that sign; empty when absent.
    std::string pre_release;
    std::string build;

    bool operator==(const SemVer&) const = default;
};

enum class SemverError {
    // The text is empty.
    empty,
    // The text ends where a number or an identifier must follow ("1.2", "1.2.").
    unexpected_end,
    // A character that cannot stand where it stands (" 1.2.3", "1.2.3.4", "1.2.3-a_b").
    unexpected_character,
    // A number part or a numeric pre-release identifier with a leading zero ("01.2.3", "1.2.3-01").
    leading_zero,
    // A number part larger than 2^64 - 1.
    overflow,
    // An empty identifier in the pre-release or build part ("1.2.3-", "1.2.3+a..b").
    empty_identifier,
};

// Any thread. The whole text must be one version: no blanks, no "v" prefix.
std::expected<SemVer, SemverError> parse_semver(std::string_view text);

} // namespace framework::config

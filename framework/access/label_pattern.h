#pragma once

// Window and web-view label patterns of the access rules: "*" stands for any run of characters,
// none included; every other character stands for itself, and a pattern covers the whole label.
//
// Pure functions: safe on any thread.

#include <string>
#include <string_view>
#include <vector>

namespace framework::access {

struct LabelPattern {
    // The pattern as written, for example "kavel-battle-*".
    std::string text;
    // The text between the stars, in order: "kavel-battle-*" gives "kavel-battle-" and "".
    // A pattern without a star has exactly one piece, which the label must equal.
    std::vector<std::string> pieces;

    bool operator==(const LabelPattern&) const = default;
};

// Every text is a pattern, so parsing cannot fail.
LabelPattern parse_label_pattern(std::string_view text);

// Allocates nothing: the check runs on every page call.
bool label_matches(const LabelPattern& pattern, std::string_view label);

} // namespace framework::access

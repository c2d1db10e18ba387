#pragma once

// Values written into page scripts.

#include <string>
#include <string_view>

namespace platform {

// Any thread. `value` (UTF-8) as a double-quoted script string literal that evaluates to the
// same text. The quote, the backslash, tab, carriage return and line feed take their short
// escapes, U+0000 becomes "\0", and every combining mark (Grapheme_Extend), control, format,
// surrogate, private-use or unassigned character, line or paragraph separator, and space other
// than U+0020 becomes "\u{hex}", so that nothing invisible or line-breaking reaches the script
// as itself. Everything else, the apostrophe and letters of every script included, stays.
// Ill-formed UTF-8 is read as U+FFFD.
std::string script_string_literal(std::string_view value);

// Any thread. `script` with its first `placeholder` (written with its quotes, so that the text
// is valid script either way) replaced by script_string_literal(value); unchanged without one.
std::string fill_script_placeholder(
    std::string_view script, std::string_view placeholder, std::string_view value);

} // namespace platform

#include "platform/text/script_string_literal.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace platform {

namespace {

bool needs_code_point_escape(UChar32 c)
{
    if (c == U' ')
        return false;
    if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND))
        return true;
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
        return true;
    default:
        return false;
    }
}

void append_code_point_escape(std::string& out, UChar32 c)
{
    std::array<char, 8> hex;
    const auto end
        = std::to_chars(hex.data(), hex.data() + hex.size(), static_cast<std::uint32_t>(c), 16).ptr;
    out += "\\u{";
    out.append(hex.data(), end);
    out += '}';
}

// U+FFFD in UTF-8, written in place of ill-formed bytes so that the script stays valid UTF-8.
constexpr std::string_view replacement_character = "\xef\xbf\xbd";

bool is_ascii_digit(std::uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

} // namespace

std::string script_string_literal(std::string_view value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data());
    const auto length = static_cast<std::int32_t>(value.size());
    std::string out;
    out.reserve(value.size() + 2);
    out += '"';
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            out += replacement_character;
            continue;
        }
        switch (c) {
        case U'"':
            out += "\\\"";
            continue;
        case U'\\':
            out += "\\\\";
            continue;
        case U'\t':
            out += "\\t";
            continue;
        case U'\r':
            out += "\\r";
            continue;
        case U'\n':
            out += "\\n";
            continue;
        case 0:
            // "\0" directly before a digit would be read as a legacy octal escape (another
            // character, and a syntax error in strict code), so there the long form stands.
            if (i < length && is_ascii_digit(bytes[i]))
                append_code_point_escape(out, c);
            else
                out += "\\0";
            continue;
        default:
            break;
        }
        if (needs_code_point_escape(c))
            append_code_point_escape(out, c);
        else
            out.append(value.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    out += '"';
    return out;
}

std::string fill_script_placeholder(
    std::string_view script, std::string_view placeholder, std::string_view value)
{
    std::string text(script);
    if (auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), script_string_literal(value));
    return text;
}

} // namespace platform

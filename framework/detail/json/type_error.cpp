/*
 * Turns a JSON value that a reader refused into an error sentence. The two message builders differ
 * only in their opening words; both name the found value through describe_json_value, which gives
 * scalars with their content but arrays and objects by kind alone. Strings pass through a quoting
 * helper and floats through a digit formatter. Nothing is kept between calls.
 */
#include "framework/detail/json/type_error.h"

#include "framework/detail/concat.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace framework::detail {

namespace {

std::string code_point_escape(unsigned value)
{
    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Takes four bits at a time from the low end and puts each digit in front, so 0x1b gives b,
    // then 1b. The test comes after the body, so zero would still yield one digit.
    do {
        hex.insert(hex.begin(), digits[value & 0xf]);
        value >>= 4;
    } while (value);
    return "\\u{" + hex + "}";
}

// A text as a double-quoted literal: quotes, backslashes and the common control characters
// escaped by letter, every other control character by its code point.
std::string debug_quoted(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        case '\0':
            out += "\\0";
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7f) {
            out += code_point_escape(c);
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80
            && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // The C1 control characters, U+0080 to U+009F.
            out += code_point_escape(static_cast<unsigned char>(text[++i]));
        } else {
            // Other bytes of UTF-8 sequences are copied one by one, so accented letters arrive
            // whole. In the branch above, the byte after 0xc2 equals the code point itself, which
            // is why it alone is escaped.
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

std::string shortest_float_text(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double;
    // the rest of the function only lays them out. 12.5 comes as 1.25e+01.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (error != std::errc())
        return "0.0";
    std::string_view text(buffer, end - buffer);
    std::string sign;
    if (text.starts_with('-')) {
        sign = "-";
        text.remove_prefix(1);
    }
    auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // The decimal point stands after `point` digits.
    int length = static_cast<int>(digits.size());
    // For 12.5 the digits are 125 and the exponent is 1, so the point stands after two digits.
    int point = exponent + 1;
    // 100 has the digit 1 and point 3, so two zeros are added. 1e15 has point 16 and is still
    // written out; 1e16 has 17 and takes the exponent form.
    if (point >= length && point <= 16)
        return sign + digits + std::string(point - length, '0') + ".0";
    if (point > 0 && point <= 16)
        return sign + digits.substr(0, point) + "." + digits.substr(point);
    // 0.00001 has point -4 and gets four zeros after the decimal point; one power lower, point is
    // -5 and the text is 1e-6.
    if (point > -5 && point <= 0)
        return sign + "0." + std::string(-point, '0') + digits;
    std::string mantissa = length == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
    return sign + mantissa + "e" + std::to_string(point - 1);
}

std::string describe_json_value(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return concat("boolean `", value.get<bool>() ? "true" : "false", "`");
    case nlohmann::json::value_t::number_unsigned:
        return concat("integer `", std::to_string(value.get<std::uint64_t>()), "`");
    case nlohmann::json::value_t::number_integer:
        return concat("integer `", std::to_string(value.get<std::int64_t>()), "`");
    case nlohmann::json::value_t::number_float:
        return concat("floating point `", shortest_float_text(value.get<double>()), "`");
    case nlohmann::json::value_t::string:
        return "string " + debug_quoted(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array:
        return "sequence";
    case nlohmann::json::value_t::object:
        return "map";
    case nlohmann::json::value_t::binary:
        return "byte array";
    case nlohmann::json::value_t::discarded:
        break;
    }
    return "unknown value";
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected)
{
    return concat("invalid type: ", describe_json_value(found), ", expected ", expected);
}

std::string invalid_value(const nlohmann::json& found, std::string_view expected)
{
    return concat("invalid value: ", describe_json_value(found), ", expected ", expected);
}

} // namespace framework::detail

#include "platform/url/ipv4_address.h"

#include "platform/url/ascii.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform::url_internal {

namespace {

// Numbers are only compared against limits up to 2^32, so anything larger is held at this
// ceiling instead of overflowing.
constexpr uint64_t ceiling = uint64_t { 1 } << 40;

int digit_value(char c, unsigned radix)
{
    int value = hex_value(c);
    return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

// One dot-separated part: decimal, "0x" hexadecimal or "0" octal; "0x" alone is zero.
std::optional<uint64_t> parse_ipv4_number(std::string_view part)
{
    if (part.empty())
        return std::nullopt;
    unsigned radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        part.remove_prefix(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == '0') {
        part.remove_prefix(1);
        radix = 8;
    }
    uint64_t value = 0;
    for (char c : part) {
        int digit = digit_value(c, radix);
        if (digit < 0)
            return std::nullopt;
        value = std::min(value * radix + static_cast<uint64_t>(digit), ceiling);
    }
    return value;
}

// Splits on '.', dropping one empty last part as a trailing dot (unless it is the only part).
std::vector<std::string_view> split_labels(std::string_view domain)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = domain.find('.', start);
        parts.push_back(
            domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    return parts;
}

} // namespace

bool ends_in_a_number(std::string_view domain)
{
    // Only the last label matters, so it is found without splitting the whole name.
    if (!domain.empty() && domain.back() == '.')
        domain.remove_suffix(1);
    if (domain.empty())
        return false;
    size_t dot = domain.rfind('.');
    std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos)
        return true;
    return parse_ipv4_number(last).has_value();
}

std::expected<uint32_t, UrlError> parse_ipv4(std::string_view domain)
{
    std::vector<std::string_view> parts = split_labels(domain);
    if (parts.size() > 4)
        return std::unexpected(UrlError::InvalidIpv4Address);
    uint64_t numbers[4] = {};
    for (size_t i = 0; i < parts.size(); ++i) {
        std::optional<uint64_t> number = parse_ipv4_number(parts[i]);
        if (!number)
            return std::unexpected(UrlError::InvalidIpv4Address);
        numbers[i] = *number;
    }
    // Every part but the last is one byte; the last fills all the bytes that remain, so
    // "1.65535" is 1.0.255.255.
    size_t last = parts.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        if (numbers[i] > 255)
            return std::unexpected(UrlError::InvalidIpv4Address);
    }
    if (numbers[last] >= (uint64_t { 1 } << (8 * (4 - last))))
        return std::unexpected(UrlError::InvalidIpv4Address);
    uint64_t address = numbers[last];
    for (size_t i = 0; i < last; ++i)
        address += numbers[i] << (8 * (3 - i));
    return static_cast<uint32_t>(address);
}

std::string serialise_ipv4(uint32_t address)
{
    std::string out;
    out.reserve(15);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift > 0)
            out.push_back('.');
    }
    return out;
}

} // namespace platform::url_internal

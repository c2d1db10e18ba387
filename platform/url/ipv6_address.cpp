/*
 * Turns the text of an IPv6 address into eight 16-bit pieces and writes such pieces back as text.
 * Parsing walks the text once from the left, fills the pieces in order and notes where "::" stood;
 * only at the end are the pieces after the gap moved to the back. Writing first finds the zero run
 * to shorten, then prints around it.
 */
#include "platform/url/ipv6_address.h"

#include "platform/url/ascii.h"

#include <optional>
#include <utility>

namespace platform::url_internal {

std::expected<Ipv6Address, UrlError> parse_ipv6(std::string_view text)
{
    const auto fail = std::unexpected(UrlError::InvalidIpv6Address);
    Ipv6Address address {};
    size_t piece = 0;
    std::optional<size_t> compress;
    size_t i = 0;
    const size_t end = text.size();
    auto at = [&](size_t index) { return index < end ? text[index] : '\0'; };

    if (at(i) == ':') {
        if (at(i + 1) != ':')
            return fail;
        i += 2;
        // The gap takes one piece of its own, so "::" stands for at least one zero piece, and
        // `compress` is the index of the first piece after it.
        compress = ++piece;
    }
    while (i < end) {
        if (piece == 8)
            return fail;
        if (text[i] == ':') {
            if (compress)
                return fail;
            ++i;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        size_t length = 0;
        while (length < 4 && i < end && hex_value(text[i]) >= 0) {
            // At most four digits are read, so the value fits 16 bits; a fifth is neither ':' nor
            // the end and fails below.
            value = value * 0x10 + static_cast<unsigned>(hex_value(text[i]));
            ++i;
            ++length;
        }
        if (at(i) == '.') {
            // A dotted IPv4 tail fills the last two pieces.
            if (length == 0)
                return fail;
            // These digits were read as hexadecimal, so step back and read them again as decimal.
            i -= length;
            if (piece > 6)
                return fail;
            int numbers_seen = 0;
            while (i < end) {
                if (numbers_seen > 0) {
                    if (text[i] == '.' && numbers_seen < 4)
                        ++i;
                    else
                        return fail;
                }
                if (!is_ascii_digit(at(i)))
                    return fail;
                std::optional<unsigned> part;
                while (is_ascii_digit(at(i))) {
                    unsigned digit = static_cast<unsigned>(text[i] - '0');
                    if (!part)
                        part = digit;
                    else if (*part == 0)
                        return fail; // no leading zeros
                    else
                        part = *part * 10 + digit;
                    if (*part > 255)
                        return fail;
                    ++i;
                }
                // Two decimal numbers share a piece: "192.0" gives 0xC0 * 0x100 + 0 = 0xC000.
                address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + *part);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece;
            }
            if (numbers_seen != 4)
                return fail;
            break;
        }
        if (at(i) == ':') {
            ++i;
            if (i == end)
                return fail;
        } else if (i < end) {
            return fail;
        }
        address[piece] = static_cast<uint16_t>(value);
        ++piece;
    }
    if (compress) {
        // "1::2" leaves 1, 0, 2 in pieces 0 to 2, with `compress` 2 and `piece` 3: one swap moves
        // the 2 to piece 7 and a zero into its place.
        size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return fail;
    }
    return address;
}

std::string serialise_ipv6(const Ipv6Address& address)
{
    // The first of the longest runs of zero pieces, if it is at least two long.
    std::optional<size_t> compress;
    size_t best = 1;
    for (size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        size_t run = i;
        while (run < 8 && address[run] == 0)
            ++run;
        if (run - i > best) {
            best = run - i;
            compress = i;
        }
        i = run;
    }

    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(39);
    for (size_t i = 0; i < 8; ++i) {
        // The piece before the run has already written its ':', so one more completes "::".
        if (compress && i == *compress) {
            out += i == 0 ? "::" : ":";
            i += best - 1;
            continue;
        }
        uint16_t piece = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            unsigned nibble = (piece >> shift) & 0xF;
            // Leading zeros are skipped, but the last nibble is always written, so a zero piece
            // gives "0".
            if (nibble != 0 || started || shift == 0) {
                out.push_back(digits[nibble]);
                started = true;
            }
        }
        if (i != 7)
            out.push_back(':');
    }
    return out;
}

} // namespace platform::url_internal

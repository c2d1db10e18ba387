#pragma once

// Percent-encoding and -decoding of address parts, byte by byte over UTF-8 text. Any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::url_internal {

// Each set names the bytes that must be written as "%XX" in one part of an address. Every set
// holds the C0 controls and every byte above 0x7E, so UTF-8 sequences are always encoded.
enum class EncodeSet : uint8_t {
    C0Control,    // opaque paths and opaque hosts
    Fragment,
    Query,        // queries of non-special addresses
    SpecialQuery, // queries of special addresses, which also encode '\''
    Path,
    Userinfo,
};

bool needs_encoding(unsigned char byte, EncodeSet set);

// Appends `text` to `out`, encoding each byte of the set.
void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set);

// Appends one byte, encoded when it is in the set.
inline void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set)
{
    if (!needs_encoding(byte, set)) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0xF]);
}

// Replaces every "%XX" (two hex digits) by its byte; a '%' without two hex digits stays as it is.
std::string percent_decode(std::string_view text);

} // namespace platform::url_internal

#pragma once

// Percent-encoding and -decoding of address parts, byte by byte over UTF-8 text. Any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::url_internal {

// Each set names the bytes that must be written as "%XX" in one part of an address. Every set
// holds the C0 controls and every byte above 0x7E, so UTF-8 sequences are always encoded.
enum class EncodeSet : uint8_t {
    C0Control, // opaque paths and opaque hosts
    Fragment,
    Query, // queries of non-special addresses
    SpecialQuery, // queries of special addresses, which also encode '\''
    Path,
    Userinfo,
};

namespace percent_encoding_detail {

// One bit per set and byte, built at compile time. As the URL Standard defines them, every set
// starts from the C0 controls, and the query set grows into the path set and that into the
// userinfo set.
constexpr uint8_t bit(EncodeSet set)
{
    return static_cast<uint8_t>(1u << static_cast<unsigned>(set));
}

constexpr std::array<uint8_t, 256> make_table()
{
    std::array<uint8_t, 256> table {};
    auto add = [&](std::string_view bytes, uint8_t bits) {
        for (char c : bytes)
            table[static_cast<unsigned char>(c)] |= bits;
    };
    uint8_t c0 = bit(EncodeSet::C0Control) | bit(EncodeSet::Fragment) | bit(EncodeSet::Query)
        | bit(EncodeSet::SpecialQuery) | bit(EncodeSet::Path) | bit(EncodeSet::Userinfo);
    for (unsigned b = 0; b < 0x20; ++b)
        table[b] |= c0;
    for (unsigned b = 0x7F; b < 0x100; ++b)
        table[b] |= c0;
    add(" \"<>`", bit(EncodeSet::Fragment));
    uint8_t query = bit(EncodeSet::Query) | bit(EncodeSet::SpecialQuery) | bit(EncodeSet::Path)
        | bit(EncodeSet::Userinfo);
    add(" \"#<>", query);
    add("'", bit(EncodeSet::SpecialQuery));
    add("?^`{}", bit(EncodeSet::Path) | bit(EncodeSet::Userinfo));
    add("/:;=@[\\]|", bit(EncodeSet::Userinfo));
    return table;
}

inline constexpr std::array<uint8_t, 256> encode_table = make_table();

} // namespace percent_encoding_detail

// Inline, because it runs once for every byte of every address.
inline bool needs_encoding(unsigned char byte, EncodeSet set)
{
    using namespace percent_encoding_detail;
    return (encode_table[byte] & bit(set)) != 0;
}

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

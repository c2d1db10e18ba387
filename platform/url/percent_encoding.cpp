#include "platform/url/percent_encoding.h"

#include <array>

#include "platform/url/ascii.h"

namespace platform::url_internal {

namespace {

// One bit per set and byte, built once at compile time; each set grows out of the one before
// it, exactly as the sets of the URL Standard are defined.
constexpr uint8_t bit(EncodeSet set) { return static_cast<uint8_t>(1u << static_cast<unsigned>(set)); }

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

constexpr std::array<uint8_t, 256> encode_table = make_table();

} // namespace

bool needs_encoding(unsigned char byte, EncodeSet set) { return (encode_table[byte] & bit(set)) != 0; }

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set)
{
    for (char c : text)
        append_percent_encoded(out, static_cast<unsigned char>(c), set);
}

std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int high = -1;
        int low = -1;
        if (text[i] == '%' && i + 2 < text.size()) {
            high = hex_value(text[i + 1]);
            low = hex_value(text[i + 2]);
        }
        if (high >= 0 && low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace platform::url_internal

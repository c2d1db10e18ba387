#include "src/update/chunk_decoder.h"

#include <array>

namespace shell {

namespace {

constexpr std::int8_t skipped = -1;
constexpr std::int8_t refused = -2;
constexpr std::int8_t end_mark = -3;

constexpr std::array<std::int8_t, 256> symbol_values = [] {
    std::array<std::int8_t, 256> values {};
    values.fill(refused);
    std::int8_t next = 0;
    for (char c = 'A'; c <= 'Z'; ++c)
        values[static_cast<unsigned char>(c)] = next++;
    for (char c = 'a'; c <= 'z'; ++c)
        values[static_cast<unsigned char>(c)] = next++;
    for (char c = '0'; c <= '9'; ++c)
        values[static_cast<unsigned char>(c)] = next++;
    values['+'] = 62;
    values['/'] = 63;
    for (char c : { '\t', '\n', '\r', ' ' })
        values[static_cast<unsigned char>(c)] = skipped;
    values['='] = end_mark;
    return values;
}();

} // namespace

std::optional<std::vector<std::uint8_t>> decode_chunk(std::string_view text)
{
    // Sized once for the largest possible output, then cut to what was written.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::size_t written = 0;
    std::uint32_t pending = 0;
    int pending_bits = 0;
    for (char c : text) {
        std::int8_t value = symbol_values[static_cast<unsigned char>(c)];
        if (value == skipped)
            continue;
        if (value == end_mark)
            break;
        if (value == refused)
            return std::nullopt;
        pending = (pending << 6) | static_cast<std::uint32_t>(value);
        pending_bits += 6;
        if (pending_bits >= 8) {
            pending_bits -= 8;
            bytes[written++] = static_cast<std::uint8_t>(pending >> pending_bits);
            pending &= (1u << pending_bits) - 1;
        }
    }
    bytes.resize(written);
    return bytes;
}

} // namespace shell

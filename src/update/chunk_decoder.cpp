#include "src/update/chunk_decoder.h"

#include <array>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Four symbols at once: each table holds a symbol's six bits already in their place among the
// 24 bits of a group, and every byte outside the alphabet sets a bit above those 24, so one test
// of the four looked-up words finds any byte that needs the careful path.
constexpr std::uint32_t not_a_symbol = 1u << 24;

constexpr std::array<std::uint32_t, 256> symbol_table(int shift)
{
    std::array<std::uint32_t, 256> table {};
    for (int c = 0; c < 256; ++c) {
        std::int8_t value = symbol_values[static_cast<std::size_t>(c)];
        table[static_cast<std::size_t>(c)]
            = value >= 0 ? static_cast<std::uint32_t>(value) << shift : not_a_symbol;
    }
    return table;
}

constexpr auto first_symbol = symbol_table(18);
constexpr auto second_symbol = symbol_table(12);
constexpr auto third_symbol = symbol_table(6);
constexpr auto fourth_symbol = symbol_table(0);

// Groups of four symbols of the alphabet from `text[at]` on, three bytes out for each, up to
// the first group that holds any other byte; `at` and `out` end after the last whole group.
void decode_clean_groups(std::string_view text, std::size_t& at, std::uint8_t*& out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = at;
    std::uint8_t* o = out;
    while (i + 4 <= text.size()) {
        std::uint32_t group = first_symbol[in[i]] | second_symbol[in[i + 1]] | third_symbol[in[i + 2]]
            | fourth_symbol[in[i + 3]];
        if (group & not_a_symbol)
            break;
        o[0] = static_cast<std::uint8_t>(group >> 16);
        o[1] = static_cast<std::uint8_t>(group >> 8);
        o[2] = static_cast<std::uint8_t>(group);
        i += 4;
        o += 3;
    }
    at = i;
    out = o;
}

#if defined(__x86_64__)

// 32 symbols at once: checked and translated with nibble lookups, then packed from 6-bit
// values to 24 bytes (W. Muła and D. Lemire, "Faster Base64 Encoding and Decoding Using AVX2
// Instructions", 2018). Stops at the first block of 32 that holds any byte outside the
// alphabet. Each block stores 32 bytes of which 24 count, so it runs only while the output
// buffer has room for the 8 over: the buffer holds three bytes for every four of the text plus
// three, and at most three bytes come out for every four of the text read so far, so 44 bytes
// of text still to come leave room enough.
__attribute__((target("avx2"))) void decode_clean_blocks(
    std::string_view text, std::size_t& at, std::uint8_t*& out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = at;
    std::uint8_t* o = out;
    // Bit sets by low and by high nibble: a byte is in the alphabet when its two sets share
    // no bit.
    const __m256i lut_lo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
        0x1A, 0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
        0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lut_hi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x10, 0x10);
    // What to add to a symbol to get its value, by high nibble ("/" one place before "+").
    const __m256i lut_roll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16,
        19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i low_nibble = _mm256_set1_epi8(0x0f);
    const __m256i slash = _mm256_set1_epi8('/');
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    const __m256i pack = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
        5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1);
    while (i + 44 <= text.size()) {
        __m256i symbols = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        __m256i high = _mm256_and_si256(_mm256_srli_epi32(symbols, 4), low_nibble);
        __m256i low_set = _mm256_shuffle_epi8(lut_lo, _mm256_and_si256(symbols, low_nibble));
        __m256i high_set = _mm256_shuffle_epi8(lut_hi, high);
        if (!_mm256_testz_si256(low_set, high_set))
            break;
        __m256i roll
            = _mm256_shuffle_epi8(lut_roll, _mm256_add_epi8(_mm256_cmpeq_epi8(symbols, slash), high));
        __m256i values = _mm256_add_epi8(symbols, roll);
        __m256i merged = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
        __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(merged, pack), lanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), bytes);
        i += 32;
        o += 24;
    }
    at = i;
    out = o;
}

bool has_avx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

#endif

} // namespace

std::size_t max_decoded_size(std::size_t text_size)
{
    return text_size / 4 * 3 + 3;
}

std::optional<std::size_t> decode_chunk_into(std::string_view text, std::uint8_t* out)
{
    std::uint8_t* const start = out;
    std::uint32_t pending = 0;
    int pending_bits = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // Between whole groups, the clean runs go the fast way; a byte that is not a symbol,
        // and whatever is left over at the end, take the careful way below.
        if (pending_bits == 0) {
#if defined(__x86_64__)
            if (has_avx2())
                decode_clean_blocks(text, at, out);
#endif
            decode_clean_groups(text, at, out);
            if (at == text.size())
                break;
        }
        std::int8_t value = symbol_values[static_cast<unsigned char>(text[at++])];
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
            *out++ = static_cast<std::uint8_t>(pending >> pending_bits);
            pending &= (1u << pending_bits) - 1;
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::optional<std::vector<std::uint8_t>> decode_chunk(std::string_view text)
{
    // Sized once for the largest possible output, then cut to what was written.
    std::vector<std::uint8_t> bytes(max_decoded_size(text.size()));
    auto written = decode_chunk_into(text, bytes.data());
    if (!written)
        return std::nullopt;
    bytes.resize(*written);
    return bytes;
}

} // namespace shell

#include "src/update/chunk_decoder.h"

#include <algorithm>
#include <glib.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

std::optional<std::string> decoded(std::string_view text)
{
    auto bytes = shell::decode_chunk(text);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

TEST(ChunkDecoder, LenientStandardBase64)
{
    using namespace std::string_literals;
    struct {
        std::string text;
        std::optional<std::string> expected; // nullopt: "bad base64"
    } cases[] = {
        { "QUJD", "ABC" },
        { "QUI=", "AB" },
        { "QUI", "AB" },
        { "", "" },
        // Six bits alone make no byte, and leftover bits go without an error.
        { "Q", "" },
        { "QQ", "A" },
        { "QUJDRA", "ABCD" },
        // White space anywhere, the four kinds only.
        { " Q\tU\r\nJ D \n", "ABC" },
        { "QU\vJD", std::nullopt },
        { "QU\fJD", std::nullopt },
        // The first "=" ends the text, whatever follows.
        { "QUI=QUJD", "AB" },
        { "QUJD=not base64 at all!", "ABC" },
        { "=QUJD", "" },
        { "QQ==\xff", "A" },
        // The URL-safe alphabet and every other byte are refused, also after good symbols.
        { "QUJD-A", std::nullopt },
        { "QUJD_A", std::nullopt },
        { "QUJD.", std::nullopt },
        { "QU\0JD"s, std::nullopt },
        { "QUJD\xc3\xa9", std::nullopt },
        { "+/+/", "\xfb\xff\xbf"s },
        { "AAAA", "\0\0\0"s },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decoded(c.text), c.expected);
    }
}

TEST(ChunkDecoder, ReadsWhatGLibWritesForEveryByte)
{
    std::vector<std::uint8_t> every_byte(256 * 3 + 2);
    for (std::size_t at = 0; at < every_byte.size(); ++at)
        every_byte[at] = static_cast<std::uint8_t>(at * 7);
    // GLib's writer with line breaks every 72 characters, and with its padding.
    std::vector<char> text(every_byte.size() * 4 / 3 + every_byte.size() / 54 + 8);
    gint state = 0;
    gint save = 0;
    gsize length
        = g_base64_encode_step(every_byte.data(), every_byte.size(), TRUE, text.data(), &state, &save);
    length += g_base64_encode_close(TRUE, text.data() + length, &state, &save);
    std::string_view written(text.data(), length);
    ASSERT_NE(written.find('\n'), std::string_view::npos);
    ASSERT_NE(written.find('='), std::string_view::npos);
    EXPECT_EQ(shell::decode_chunk(written), every_byte);
}

std::vector<std::uint8_t> glib_decoded(const std::string& text)
{
    gsize length = 0;
    guchar* bytes = g_base64_decode(text.c_str(), &length);
    std::vector<std::uint8_t> value(bytes, bytes + length);
    g_free(bytes);
    return value;
}

std::string glib_encoded(const std::vector<std::uint8_t>& bytes)
{
    gchar* text = g_base64_encode(bytes.data(), bytes.size());
    std::string value = text;
    g_free(text);
    return value;
}

// The decoding into a buffer of exactly the largest possible output, with guard bytes right
// after it: a writer past the output shows here without a sanitizer. The fast paths store more
// bytes than they keep, so this is what holds them to the room they have.
std::optional<std::vector<std::uint8_t>> decoded_within_room(std::string_view text)
{
    constexpr std::size_t guard_size = 64;
    constexpr std::uint8_t guard = 0xA5;
    const std::size_t room = shell::max_decoded_size(text.size());
    std::vector<std::uint8_t> buffer(room + guard_size, guard);
    auto written = shell::decode_chunk_into(text, buffer.data());
    for (std::size_t at = room; at < buffer.size(); ++at) {
        if (buffer[at] != guard) {
            ADD_FAILURE() << "byte " << at - room << " past the room of " << room << " was written";
            break;
        }
    }
    if (!written)
        return std::nullopt;
    EXPECT_LE(*written, room);
    buffer.resize(std::min(*written, room));
    return buffer;
}

// Clean runs are decoded many symbols at a time, so random data of every length up to a few
// blocks, and some long texts, are read as GLib reads them: padded, unpadded, and with white
// space at random places, each within the room the decoder is given.
TEST(ChunkDecoder, ReadsRandomDataAsGLibDoes)
{
    std::mt19937 random(20261231);
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 400; ++size)
        sizes.push_back(size);
    for (std::size_t size : { 4095, 65536, 1 << 20 })
        sizes.push_back(size);
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> data(size);
        for (auto& byte : data)
            byte = static_cast<std::uint8_t>(random());
        std::string padded = glib_encoded(data);
        ASSERT_EQ(glib_decoded(padded), data);
        EXPECT_EQ(shell::decode_chunk(padded), data);
        EXPECT_EQ(decoded_within_room(padded), data);

        std::string unpadded = padded.substr(0, padded.find('='));
        EXPECT_EQ(shell::decode_chunk(unpadded), data);
        EXPECT_EQ(decoded_within_room(unpadded), data);

        std::string spaced = padded;
        for (std::size_t spaces = spaced.size() / 50 + 1; spaces > 0; --spaces)
            spaced.insert(random() % (spaced.size() + 1), 1, "\t\n\r "[random() % 4]);
        ASSERT_EQ(glib_decoded(spaced), data);
        EXPECT_EQ(shell::decode_chunk(spaced), data);
        EXPECT_EQ(decoded_within_room(spaced), data);
    }
}

// A byte outside the alphabet is found wherever it stands in a long clean text, and white
// space is skipped wherever it stands.
TEST(ChunkDecoder, FindsEveryOddByteAtEveryPlace)
{
    std::vector<std::uint8_t> data(300);
    for (std::size_t at = 0; at < data.size(); ++at)
        data[at] = static_cast<std::uint8_t>(at * 29 + 3);
    const std::string clean = glib_encoded(data);
    for (std::size_t at = 0; at <= clean.size(); ++at) {
        SCOPED_TRACE(at);
        for (char refused : { '-', '_', '.', '\0', '\x80', '\xff', '\v' }) {
            std::string text = clean;
            text.insert(at, 1, refused);
            EXPECT_EQ(shell::decode_chunk(text), std::nullopt);
        }
        std::string spaced = clean;
        spaced.insert(at, 1, '\n');
        EXPECT_EQ(shell::decode_chunk(spaced), data);
        // Every byte that is neither a symbol, white space nor "=", at the places of a block
        // of 32 in a run of them.
        if (at >= 64 && at < 96) {
            for (int byte = 0; byte < 256; ++byte) {
                char c = static_cast<char>(byte);
                bool symbol = g_ascii_isalnum(c) || c == '+' || c == '/';
                if (symbol || c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\r')
                    continue;
                std::string text = clean;
                text[at] = c;
                EXPECT_EQ(shell::decode_chunk(text), std::nullopt) << "byte " << byte;
            }
        }
        // Past the first "=" nothing counts, a refused byte included.
        if (at % 4 == 0) {
            std::string ended = clean.substr(0, at) + "=-" + clean.substr(at);
            std::vector<std::uint8_t> head(
                data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(at / 4 * 3, data.size())));
            EXPECT_EQ(shell::decode_chunk(ended), head);
        }
    }
}

} // namespace

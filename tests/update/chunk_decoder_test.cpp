#include "src/update/chunk_decoder.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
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

} // namespace

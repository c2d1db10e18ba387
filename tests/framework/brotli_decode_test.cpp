/*
 * Checks that brotli_decode gives back the exact original for a complete stream and nullopt for
 * input that is cut short, followed by more bytes or not Brotli at all. One test starts from the
 * embedded page, the other compresses its own text with the Brotli encoder.
 */
#include "embedded_asset_files.h"
#include "framework/config/brotli_decode.h"

#include <brotli/encode.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace framework::config {
namespace {

TEST(BrotliDecode, RefusesAnythingButOneWholeStream)
{
    const std::string whole(::config::embedded::index_html_br);
    // Shows that the uncut stream decodes, so the refusals below come from the damage done to it.
    ASSERT_TRUE(brotli_decode(whole).has_value());

    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        { "empty", "" },
        { "cut short", whole.substr(0, whole.size() / 2) },
        { "last byte missing", whole.substr(0, whole.size() - 1) },
        { "trailing byte", whole + "x" },
        { "not brotli", "<!doctype html>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(brotli_decode(c.input), std::nullopt);
    }
}

TEST(BrotliDecode, OutputOfManyChunks)
{
    // Far larger than the decoder's output chunk, and not all alike, so that every chunk counts.
    std::string original;
    for (int i = 0; original.size() < 200'000; ++i)
        original += std::to_string(i * 7919) + (i % 3 ? "," : "\n");
    std::string compressed(BrotliEncoderMaxCompressedSize(original.size()), '\0');
    // The encoder reads this as the room available and writes back the bytes used, to which the
    // buffer is then cut.
    std::size_t compressed_size = compressed.size();
    ASSERT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, original.size(),
        reinterpret_cast<const std::uint8_t*>(original.data()), &compressed_size,
        reinterpret_cast<std::uint8_t*>(compressed.data())));
    compressed.resize(compressed_size);
    EXPECT_EQ(brotli_decode(compressed), original);
}

} // namespace
} // namespace framework::config

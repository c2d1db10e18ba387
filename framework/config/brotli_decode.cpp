/*
 * Decodes one complete Brotli stream held in memory. A single decoder keeps its state across the
 * loop, which drains it through a fixed 4096-byte chunk into a growing string until the stream
 * ends or fails.
 */
#include "framework/config/brotli_decode.h"

#include <array>
#include <brotli/decode.h>
#include <cstdint>
#include <memory>

namespace framework::config {

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

} // namespace

std::optional<std::string> brotli_decode(std::string_view compressed)
{
    // The stream does not record its decoded size, so the output grows chunk by chunk.
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::nullopt;

    const auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
    std::size_t available_in = compressed.size();
    std::string decoded;
    std::array<std::uint8_t, 4096> chunk;
    // For 10000 decoded bytes the rounds append 4096, 4096 and 1808. The decoder advances next_in
    // and available_in itself, so they must carry over between rounds, while the output pointers
    // start afresh.
    for (;;) {
        std::uint8_t* next_out = chunk.data();
        std::size_t available_out = chunk.size();
        const auto result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        decoded.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            continue;
        case BROTLI_DECODER_RESULT_SUCCESS:
            // The decoder stops at the end of its stream, so input left over means further bytes
            // follow it.
            if (available_in != 0)
                return std::nullopt;
            return decoded;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT: // all input given: the stream was cut short
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
        return std::nullopt;
    }
}

} // namespace framework::config

#pragma once

// Decoding of the Brotli format (RFC 7932), in which the built-in pages are kept.

#include <optional>
#include <string>
#include <string_view>

namespace framework::config {

// Any thread. The decoded bytes, or nullopt when `compressed` is not one complete Brotli
// stream: corrupt, cut short, or followed by further bytes.
std::optional<std::string> brotli_decode(std::string_view compressed);

} // namespace framework::config

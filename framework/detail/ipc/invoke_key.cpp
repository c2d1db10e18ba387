/*
 * Draws bytes from the system random source and spells them in hex, or passes on the source's
 * error.
 */
#include "framework/detail/ipc/invoke_key.h"

#include "framework/detail/concat.h"
#include "platform/system/random_bytes.h"

#include <array>

namespace framework::detail {

std::expected<std::string, std::string> make_invoke_key()
{
    std::array<unsigned char, 32> bytes {};
    if (auto filled = platform::fill_random_bytes(bytes); !filled)
        return std::unexpected(concat("the system random source failed: ", filled.error()));
    constexpr char digits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : bytes) {
        // High half first, so 0x3f becomes "3f"; both indexes stay within 0 to 15.
        key += digits[byte >> 4];
        key += digits[byte & 0xf];
    }
    return key;
}

} // namespace framework::detail

#include "framework/detail/invoke_key.h"

#include "framework/detail/text.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace framework::detail {

std::expected<std::string, std::string> make_invoke_key()
{
    std::array<unsigned char, 32> bytes {};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(concat("the system random source failed: ", std::strerror(errno)));
        }
        filled += static_cast<std::size_t>(got);
    }
    constexpr char digits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : bytes) {
        key += digits[byte >> 4];
        key += digits[byte & 0xf];
    }
    return key;
}

} // namespace framework::detail

#include "platform/system/random_bytes.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace platform {

std::expected<void, std::string> fill_random_bytes(std::span<unsigned char> bytes)
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(std::string(std::strerror(errno)));
        }
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

} // namespace platform

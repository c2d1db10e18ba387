#include "platform/process/broken_invariant.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void abort_on_broken_invariant(std::string_view message) noexcept
{
    // One call holds the stream's lock for the whole line, so other threads cannot cut into it.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

} // namespace platform

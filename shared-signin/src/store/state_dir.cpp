#include "shared-signin/src/store/state_dir.h"

#include <cstdio>
#include <cstdlib>
#include <glib.h>

namespace shared_signin {

namespace {

std::optional<std::string_view> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string_view(value);
}

} // namespace

std::string state_dir_name(std::optional<std::string_view> home)
{
    // Only the low 32 bits of the 64-bit hash are kept, and they depend only on the low 32 bits
    // of the offset basis and the prime, so 32-bit arithmetic gives the same digits.
    uint32_t hash = 0x84222325u;
    if (home && g_utf8_validate(home->data(), static_cast<gssize>(home->size()), nullptr))
        for (unsigned char byte : *home)
            hash = (hash ^ byte) * 0x1b3u;
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", hash);
    return std::string("kavel-signin-") + digits;
}

std::filesystem::path signin_state_dir()
{
    if (auto given = environment("KAVEL_SIGNIN_DIR"); given && !given->empty())
        return std::filesystem::path(*given);
    std::filesystem::path base;
    if (auto runtime = environment("XDG_RUNTIME_DIR"); runtime && !runtime->empty())
        base = *runtime;
    else
        base = g_get_tmp_dir();
    return base / state_dir_name(environment("HOME"));
}

} // namespace shared_signin

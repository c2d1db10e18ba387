/*
 * Looks schemes up in one fixed table that answers both whether a scheme is special and which port
 * it implies.
 */
#include "platform/url/special_scheme.h"

namespace platform::url_internal {

namespace {

struct SpecialScheme {
    std::string_view name;
    std::optional<uint16_t> port;
};

constexpr SpecialScheme special_schemes[] = {
    { "http", 80 },
    { "https", 443 },
    { "ws", 80 },
    { "wss", 443 },
    { "ftp", 21 },
    { "file", std::nullopt },
};

// The comparison is exact, so the scheme must already be lower case; the result points into the
// table or is null.
const SpecialScheme* find_special(std::string_view scheme)
{
    for (const SpecialScheme& special : special_schemes) {
        if (special.name == scheme)
            return &special;
    }
    return nullptr;
}

} // namespace

bool is_special_scheme(std::string_view scheme)
{
    return find_special(scheme) != nullptr;
}

std::optional<uint16_t> default_port(std::string_view scheme)
{
    const SpecialScheme* special = find_special(scheme);
    return special ? special->port : std::nullopt;
}

} // namespace platform::url_internal

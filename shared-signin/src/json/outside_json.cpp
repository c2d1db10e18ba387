#include "shared-signin/src/json/outside_json.h"

namespace shared_signin {

std::optional<nlohmann::json> parse_outside_json(std::string_view text, DepthLimitedSax& check)
{
    // The JSON library skips a byte-order mark before the value; a JSON text from outside has none.
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    // The library's reader takes a NUL byte for the end of its input, so `{}` followed by a NUL
    // and anything at all would pass as `{}`. No JSON text holds a raw NUL (within a string it
    // must be escaped), so a text with one is never a single value.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (!nlohmann::json::sax_parse(text, &check))
        return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<nlohmann::json> parse_outside_json(std::string_view text)
{
    DepthLimitedSax check;
    return parse_outside_json(text, check);
}

} // namespace shared_signin

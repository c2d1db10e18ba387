#include "framework/detail/json/nesting.h"

namespace framework::detail {

bool json_nesting_within(std::span<const std::uint8_t> text, std::size_t limit)
{
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint8_t c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i; // the escaped character, a quote among them, cannot end the string
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return false;
            break;
        case ']':
        case '}':
            // An unbalanced close is not JSON; the parser refuses it.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace framework::detail

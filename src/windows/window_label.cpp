#include "src/windows/window_label.h"

#include <cstddef>

namespace shell {

namespace {

constexpr std::string_view default_label = "kavel-game";
constexpr std::size_t longest_label = 48;

// Every byte of a multi-byte UTF-8 sequence is above 0x7F, so a byte test drops non-ASCII
// letters whole.
bool kept_in_label(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

std::string panel_window_label(std::optional<std::string_view> requested)
{
    std::string label;
    for (char c : requested.value_or(default_label)) {
        if (label.size() == longest_label)
            break;
        if (kept_in_label(c))
            label.push_back(c);
    }
    if (label.empty())
        return std::string(default_label);
    return label;
}

} // namespace shell

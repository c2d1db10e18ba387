#pragma once

// Building texts from pieces: the standard library of this compiler has no std::format yet.

#include <string>
#include <string_view>

namespace framework::detail {

// Any thread.
template <class... Pieces> std::string concat(const Pieces&... pieces)
{
    std::string text;
    text.reserve((std::string_view(pieces).size() + ...));
    (text.append(std::string_view(pieces)), ...);
    return text;
}

} // namespace framework::detail

#pragma once

// The label of a panel window that a page opens. The label is what the access rules match, so
// only a plain, short set of characters may reach it.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Any thread. The ASCII letters, digits, "_" and "-" of `requested` ("kavel-game" when absent),
// in order, at most 48 of them; "kavel-game" when none is kept.
std::string panel_window_label(std::optional<std::string_view> requested);

} // namespace shell

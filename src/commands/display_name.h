#pragma once

// The product's display name in the user's interface language.

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view display_name_persian = "\u06af\u06cc\u062a\u06cc\u0628\u0627\u0641";
inline constexpr std::string_view display_name_other = "Worldloom";

// Any thread. The Persian name when the primary language of `langid` (its low 10 bits) is
// Persian, whatever the sub-language; "Worldloom" for every other language.
std::string_view display_name_for(std::uint16_t langid);

// Any thread. display_name_for() of the user's interface language, asked of the system on every
// call, so that a language changed since the last call counts.
std::string display_name();

} // namespace shell

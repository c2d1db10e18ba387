#pragma once

#include <string_view>

namespace shared_signin {

// Any thread. `text` (UTF-8) without the Unicode white space (the White_Space property: also
// no-break, ideographic and line-separator spaces) at either end. An ill-formed byte counts as
// another character and stops the trim.
std::string_view trim_white_space(std::string_view text);

} // namespace shared_signin

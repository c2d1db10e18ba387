#pragma once

// Unicode white space (the White_Space property), as every "white space around it removed" rule
// of the program means it: not only ASCII blanks but also no-break, ideographic and line
// separator spaces.

#include <string_view>

namespace platform {

// Any thread. `text` (UTF-8) without the white space at either end. Ill-formed bytes count as
// other characters and stop the trim.
std::string_view trim_unicode_whitespace(std::string_view text);

} // namespace platform

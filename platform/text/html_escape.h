#pragma once

// Text placed into an HTML document as character data or as a quoted attribute value.

#include <string>
#include <string_view>

namespace platform {

// Any thread. `text` with "&", "<", ">" and the double quote written as "&amp;", "&lt;", "&gt;"
// and "&quot;". Each character is replaced once, so an entity already in `text` shows as written.
std::string html_escape(std::string_view text);

} // namespace platform

#pragma once

// Any thread.

#include <string>
#include <string_view>

namespace platform::url_internal {

// Returns `text` itself when it is valid UTF-8; otherwise writes into `storage` a copy in which
// every ill-formed sequence is replaced by U+FFFD, as the Encoding Standard's UTF-8 decoder does
// (one U+FFFD per maximal ill-formed subpart), and returns a view of `storage`.
std::string_view repair_utf8(std::string_view text, std::string& storage);

} // namespace platform::url_internal

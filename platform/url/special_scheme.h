#pragma once

// Any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::url_internal {

// http, https, ws, wss, ftp and file: schemes whose addresses always have a host (possibly
// empty for file) and a hierarchical path, and where '\' counts as '/'.
bool is_special_scheme(std::string_view scheme);

// 80 for http and ws, 443 for https and wss, 21 for ftp; none for every other scheme.
std::optional<uint16_t> default_port(std::string_view scheme);

} // namespace platform::url_internal

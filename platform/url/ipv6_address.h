#pragma once

// IPv6 hosts, the text between '[' and ']'. Any thread.

#include "platform/url/url.h"

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace platform::url_internal {

using Ipv6Address = std::array<uint16_t, 8>;

// Accepts "::" compression and a dotted IPv4 tail ("::ffff:192.0.2.1").
std::expected<Ipv6Address, UrlError> parse_ipv6(std::string_view text);

// Lower-case hexadecimal with the first longest run of two or more zero pieces written as "::",
// without the brackets.
std::string serialise_ipv6(const Ipv6Address& address);

} // namespace platform::url_internal

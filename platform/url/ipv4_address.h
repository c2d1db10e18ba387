#pragma once

// IPv4 hosts in every form browsers accept: "192.168.0.1", "0xC0.0250.1", "3232235521",
// "192.168.1" and so on. Any thread.

#include "platform/url/url.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace platform::url_internal {

// Whether an ASCII domain must be read as an IPv4 address: its last label (ignoring one
// trailing dot) is a decimal, octal or hexadecimal number.
bool ends_in_a_number(std::string_view domain);

std::expected<uint32_t, UrlError> parse_ipv4(std::string_view domain);

// "a.b.c.d".
std::string serialise_ipv4(uint32_t address);

} // namespace platform::url_internal

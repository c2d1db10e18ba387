#pragma once

// Any thread.

#include "platform/url/url.h"

#include <expected>
#include <string>
#include <string_view>

namespace platform::url_internal {

enum class HostKind {
    Domain, // special schemes: a domain name or an IP address
    Opaque, // other schemes: any text without the forbidden characters, kept percent-encoded
};

// Parses the host part of an address (still percent-encoded, valid UTF-8) into its serialised
// form. An empty input is only valid for opaque hosts.
std::expected<std::string, UrlError> parse_host(std::string_view input, HostKind kind);

} // namespace platform::url_internal

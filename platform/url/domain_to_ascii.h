#pragma once

// Any thread.

#include "platform/url/url.h"

#include <expected>
#include <string>
#include <string_view>

namespace platform::url_internal {

// The ASCII form of a domain (valid UTF-8): international labels mapped and case-folded by
// UTS #46 and written as "xn--" labels, plain ASCII labels lower-cased. The result still needs
// the forbidden-character check of the host parser.
std::expected<std::string, UrlError> domain_to_ascii(std::string_view domain);

} // namespace platform::url_internal

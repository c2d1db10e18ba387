#pragma once

// Remote-address patterns of the access rules, in the shorthand form of the URL Pattern standard
// (WHATWG) that the rules use: a scheme, a host and optionally a port, such as "https://kavel.ir"
// or "https://*.kavel.ir". The host may begin with "*." to stand for any subdomain of the rest.
//
// A pattern names no path, query or fragment, so any path, query and fragment match; it names no
// user, so any user name and password match. A pattern that names no port matches only the
// scheme's default port, as the standard decides: "https://kavel.ir" stands for one origin, and
// "https://kavel.ir:8443" is another one. The test variant's patterns carry its port for that reason.
//
// Pure functions: safe on any thread.

#include "platform/url/url.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace framework::access {

enum class HostMatch {
    Exact,
    // Any host that ends with "." and the pattern's domain, at any depth; not the bare domain.
    AnySubdomain,
};

struct RemotePattern {
    // The pattern as written.
    std::string text;
    // Lower case, as the URL parser gives it.
    std::string scheme;
    HostMatch host_match = HostMatch::Exact;
    // In the URL parser's serialised form. For AnySubdomain it begins with the dot
    // (".kavel.ir"), so that matching is a plain comparison of the address's ending.
    std::string host;
    // nullopt: the scheme's default port only.
    std::optional<std::uint16_t> port;

    bool operator==(const RemotePattern&) const = default;
};

// Fails with a short description of what is wrong with the pattern.
std::expected<RemotePattern, std::string> parse_remote_pattern(std::string_view text);

// For the patterns built into the program, where a failure is a broken invariant: it writes
// "called `Result::unwrap()` on an `Err` value: " and the failure to standard error and aborts.
RemotePattern parse_remote_pattern_or_abort(std::string_view text);

// Allocates nothing: the check runs on every page call.
bool remote_matches(const RemotePattern& pattern, const platform::Url& address);

} // namespace framework::access

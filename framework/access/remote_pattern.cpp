/*
 * Turns the text of a remote-address pattern into fields that a call's parsed address can be
 * compared with. Pattern and address go through the same URL parser, so both hosts are in one form
 * and remote_matches needs only plain comparisons. Parsing reports failure as text, which the
 * aborting variant prints before it ends the process.
 */
#include "framework/access/remote_pattern.h"

#include <cstdio>
#include <cstdlib>

namespace framework::access {

std::expected<RemotePattern, std::string> parse_remote_pattern(std::string_view text)
{
    constexpr std::string_view separator = "://";
    constexpr std::string_view any_subdomain = "*.";

    auto scheme_end = text.find(separator);
    if (scheme_end == std::string_view::npos || scheme_end == 0)
        return std::unexpected("remote pattern `" + std::string(text) + "` names no scheme");
    std::string_view scheme = text.substr(0, scheme_end);
    std::string_view authority = text.substr(scheme_end + separator.size());

    HostMatch host_match = HostMatch::Exact;
    if (authority.starts_with(any_subdomain)) {
        host_match = HostMatch::AnySubdomain;
        authority.remove_prefix(any_subdomain.size());
    }
    // Anything but a host and a port would need the standard's full pattern syntax, which no
    // rule of this program uses; refusing it keeps a pattern from meaning less than it says.
    if (authority.find_first_of("/?#@*\\") != std::string_view::npos)
        return std::unexpected(
            "remote pattern `" + std::string(text) + "` may name only a scheme, a host and a port");

    std::string address;
    address.append(scheme).append(separator).append(authority);
    auto parsed = platform::parse_url(address);
    if (!parsed)
        return std::unexpected("remote pattern `" + std::string(text)
            + "` is not an address: " + std::string(platform::url_error_text(parsed.error())));
    if (!parsed->host || parsed->host->empty())
        return std::unexpected("remote pattern `" + std::string(text) + "` names no host");

    RemotePattern pattern {
        .text = std::string(text),
        .scheme = std::move(parsed->scheme),
        .host_match = host_match,
        .host = host_match == HostMatch::AnySubdomain ? "." + *parsed->host : std::move(*parsed->host),
        .port = parsed->port,
    };
    return pattern;
}

RemotePattern parse_remote_pattern_or_abort(std::string_view text)
{
    auto pattern = parse_remote_pattern(text);
    if (!pattern) {
        std::fprintf(stderr, "called `Result::unwrap()` on an `Err` value: %s\n", pattern.error().c_str());
        std::abort();
    }
    return std::move(*pattern);
}

bool remote_matches(const RemotePattern& pattern, const platform::Url& address)
{
    // Ports compare as optionals: two absent ports are equal, while an absent and a present one
    // never are.
    if (address.scheme != pattern.scheme || address.port != pattern.port || !address.host)
        return false;
    const std::string& host = *address.host;
    // The stored dot forces a label boundary: "a.b.kavel.ir" ends with ".kavel.ir", but
    // "notkavel.ir" does not.
    if (pattern.host_match == HostMatch::AnySubdomain)
        return host.ends_with(pattern.host);
    return host == pattern.host;
}

} // namespace framework::access

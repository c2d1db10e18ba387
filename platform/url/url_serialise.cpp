// Writing an address back, and the parts and origin a browser's address object shows, as the
// WHATWG URL Standard's serializer and its URL interface give them.

#include "platform/url/special_scheme.h"
#include "platform/url/url.h"

namespace platform {

bool Url::is_special() const
{
    return url_internal::is_special_scheme(scheme);
}

std::string Url::href() const
{
    std::string out;
    out.reserve(scheme.size() + username.size() + password.size() + (host ? host->size() : 0) + path.size()
        + (query ? query->size() : 0) + (fragment ? fragment->size() : 0) + 16);
    out += scheme;
    out.push_back(':');
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) {
                out.push_back(':');
                out += password;
            }
            out.push_back('@');
        }
        out += host_with_port();
    } else if (!has_opaque_path && path.starts_with("//")) {
        // Without "/." the first, empty segment would be read back as an authority.
        out += "/.";
    }
    out += path;
    if (query) {
        out.push_back('?');
        out += *query;
    }
    if (fragment) {
        out.push_back('#');
        out += *fragment;
    }
    return out;
}

std::string Url::origin() const
{
    if (scheme == "blob") {
        // A blob address belongs to the page that made it, whose address it wraps.
        auto inner = parse_url(pathname());
        if (inner && (inner->scheme == "http" || inner->scheme == "https"))
            return inner->origin();
        return "null";
    }
    if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp")
        return scheme + "://" + host_with_port();
    // file: origins are left to the implementation; like browsers, give each its own opaque one.
    return "null";
}

std::string Url::protocol() const
{
    return scheme + ":";
}

std::string Url::host_with_port() const
{
    if (!host)
        return {};
    if (!port)
        return *host;
    return *host + ":" + std::to_string(*port);
}

std::string Url::hostname() const
{
    return host.value_or(std::string());
}

std::string Url::port_text() const
{
    return port ? std::to_string(*port) : std::string();
}

std::string Url::pathname() const
{
    return path;
}

std::string Url::search() const
{
    return query && !query->empty() ? "?" + *query : std::string();
}

std::string Url::hash() const
{
    return fragment && !fragment->empty() ? "#" + *fragment : std::string();
}

std::string_view url_error_text(UrlError error)
{
    switch (error) {
    case UrlError::RelativeWithoutBase:
        return "relative URL without a base";
    case UrlError::EmptyHost:
        return "empty host";
    case UrlError::InvalidDomain:
        return "invalid international domain name";
    case UrlError::InvalidHostCharacter:
        return "invalid domain character";
    case UrlError::InvalidIpv4Address:
        return "invalid IPv4 address";
    case UrlError::InvalidIpv6Address:
        return "invalid IPv6 address";
    case UrlError::InvalidPort:
        return "invalid port number";
    }
    return "invalid URL";
}

} // namespace platform

#pragma once

// A parser for web addresses that gives the same answers as the web engine's own: addresses are
// compared, checked against allowed hosts and handed to other processes in exactly the form a
// browser would use, so that no address means one thing to the shell and another to the page.
//
// Every function here is pure and may run on any thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Url {
    // Lower case, without the ':'.
    std::string scheme;
    // Both already percent-encoded as they appear in the address.
    std::string username;
    std::string password;
    // The serialised host: a lower-case ASCII domain (international names in their "xn--" form),
    // a dotted IPv4 address, an IPv6 address in brackets, or an opaque host of a non-special
    // scheme. Empty for "file:///"; nullopt when the address has no host at all ("about:blank").
    std::optional<std::string> host;
    // nullopt when the address gives no port or gives the scheme's default port.
    std::optional<uint16_t> port;
    // The path as it is written back: "/a/b" for a list of segments ("" for none), or the text
    // after the scheme for an address with an opaque path ("blank" in "about:blank").
    std::string path;
    bool has_opaque_path = false;
    // Without the leading '?' and '#'; nullopt when absent, "" when present but empty.
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // The whole address written back in its normal form.
    std::string href() const;
    // "scheme://host[:port]" for http, https, ws, wss and ftp (and for blob: addresses wrapping
    // an http or https address); "null" for every other address, whose origin is opaque.
    std::string origin() const;
    // The parts as a browser's address object shows them.
    std::string protocol() const; // "https:"
    std::string host_with_port() const; // "kavel.ir:8443"
    std::string hostname() const; // "kavel.ir"
    std::string port_text() const; // "8443" or ""
    std::string pathname() const; // "/app/worldloom"
    std::string search() const; // "" or "?..."
    std::string hash() const; // "" or "#..."
    // http, https, ws, wss, ftp and file have hosts and hierarchical paths by definition.
    bool is_special() const;
};

// Why an input is not an address.
enum class UrlError {
    RelativeWithoutBase, // no scheme, and no base address a relative reference could resolve against
    EmptyHost, // a host is required but the input gives none
    InvalidDomain, // the international domain name cannot be brought into ASCII form
    InvalidHostCharacter, // the host holds a character no host may hold
    InvalidIpv4Address, // a host that ends in a number, but is no IPv4 address
    InvalidIpv6Address, // malformed text between '[' and ']'
    InvalidPort, // not a decimal number, or above 65535
};

// A short lower-case English description, for messages such as "invalid start address: …".
std::string_view url_error_text(UrlError error);

// Parses `input` (UTF-8; invalid sequences count as U+FFFD) as an address, resolving it against
// `base` when it is relative. Surrounding white space and control characters, and tabs and line
// breaks anywhere, are ignored, as browsers do.
std::expected<Url, UrlError> parse_url(std::string_view input, const Url* base = nullptr);

} // namespace platform

#include "platform/url/host_parser.h"

#include "platform/expected/try.h"
#include "platform/url/domain_to_ascii.h"
#include "platform/url/ipv4_address.h"
#include "platform/url/ipv6_address.h"
#include "platform/url/percent_encoding.h"
#include "platform/url/utf8_repair.h"

namespace platform::url_internal {

namespace {

// Characters that would change how the rest of the address is read if a host held them.
bool is_forbidden_host_byte(unsigned char c)
{
    static constexpr std::string_view forbidden("\0\t\n\r #/:<>?@[\\]^|", 17);
    return forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// Domains also refuse controls and '%', so that a decoded host never needs decoding again.
bool is_forbidden_domain_byte(unsigned char c)
{
    return is_forbidden_host_byte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

template <typename Predicate> bool contains_any(std::string_view text, Predicate forbidden)
{
    for (char c : text) {
        if (forbidden(static_cast<unsigned char>(c)))
            return true;
    }
    return false;
}

std::expected<std::string, UrlError> parse_opaque_host(std::string_view input)
{
    if (contains_any(input, is_forbidden_host_byte))
        return std::unexpected(UrlError::InvalidHostCharacter);
    std::string out;
    out.reserve(input.size());
    append_percent_encoded(out, input, EncodeSet::C0Control);
    return out;
}

} // namespace

std::expected<std::string, UrlError> parse_host(std::string_view input, HostKind kind)
{
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']')
            return std::unexpected(UrlError::InvalidIpv6Address);
        auto address = TRY(parse_ipv6(input.substr(1, input.size() - 2)));
        return "[" + serialise_ipv6(address) + "]";
    }
    if (kind == HostKind::Opaque)
        return parse_opaque_host(input);
    if (input.empty())
        return std::unexpected(UrlError::EmptyHost);

    // Hosts are compared after decoding, so "%6B%61vel.ir" is the same host as "kavel.ir".
    std::string decoded;
    std::string_view domain = input;
    if (input.find('%') != std::string_view::npos) {
        decoded = percent_decode(input);
        domain = decoded;
    }
    std::string repaired;
    domain = repair_utf8(domain, repaired);

    auto ascii = domain_to_ascii(domain);
    if (!ascii)
        return ascii;
    if (contains_any(*ascii, is_forbidden_domain_byte))
        return std::unexpected(UrlError::InvalidHostCharacter);
    if (ends_in_a_number(*ascii)) {
        auto address = TRY(parse_ipv4(*ascii));
        return serialise_ipv4(address);
    }
    return ascii;
}

} // namespace platform::url_internal

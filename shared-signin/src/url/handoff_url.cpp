#include "shared-signin/src/url/handoff_url.h"

#include "config/settings/build_settings.h"
#include "platform/text/unicode_whitespace.h"

namespace shared_signin {

namespace {

bool is_unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

} // namespace

std::string percent_encode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (unsigned char c : text) {
        if (is_unreserved(c)) {
            encoded.push_back(static_cast<char>(c));
            continue;
        }
        encoded.push_back('%');
        encoded.push_back(digits[c >> 4]);
        encoded.push_back(digits[c & 0xF]);
    }
    return encoded;
}

std::string normalize_next_path(std::string_view address)
{
    std::string_view text = platform::trim_unicode_whitespace(address);
    if (auto scheme_end = text.find("://"); scheme_end != std::string_view::npos)
        text.remove_prefix(scheme_end + 3);
    auto start = text.find_first_of("/?#");
    if (start == std::string_view::npos)
        return "/";
    std::string path
        = text[start] == '/' ? std::string(text.substr(start)) : "/" + std::string(text.substr(start));
    auto slashes = path.find_first_not_of('/');
    // Keep one of a run of leading slashes; a path of slashes only keeps the last one.
    if (slashes == std::string::npos)
        return "/";
    path.erase(0, slashes - 1);
    return path;
}

std::string session_handoff_url(std::string_view ticket, std::string_view next_path)
{
    return config::build_settings().web_origin + "/api/sso/session?ticket=" + percent_encode(ticket)
        + "&next=" + percent_encode(next_path);
}

} // namespace shared_signin

#pragma once

// The hand-off address: the platform's page that turns a one-time ticket into a browser session
// and then sends the browser on to a path of the same origin.

#include <string>
#include <string_view>

namespace shared_signin {

// Any thread. Every byte of `text` but A-Z, a-z, 0-9, "-", ".", "_", "~" as "%" and two
// upper-case hexadecimal digits.
std::string percent_encode(std::string_view text);

// Any thread. The path, query and fragment of `address` on its own origin: always begins with
// one "/" and never with "//"; "/" when the address has none.
std::string normalize_next_path(std::string_view address);

// Any thread. The origin, "/api/sso/session?ticket=", the ticket and "&next=", the next path,
// both percent-encoded.
std::string session_handoff_url(std::string_view ticket, std::string_view next_path);

} // namespace shared_signin

#pragma once

// The shell's sign-in log: one line per outcome on standard error, each headed "[kavel-signin] ".
// Nothing that is written here may carry a token, a refresh token or a ticket.

#include <string_view>

namespace shell {

// Any thread. Writes "[kavel-signin] ", `message` and a line end in one piece, so that lines
// of several threads never interleave.
void signin_log(std::string_view message);

} // namespace shell

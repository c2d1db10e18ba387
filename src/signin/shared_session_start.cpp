#include "src/signin/shared_session_start.h"

#include "platform/text/unicode_whitespace.h"

#include <glib.h>

#include <cstdlib>

namespace shell {

bool shared_signin_enabled()
{
    const char* value = std::getenv("KAVEL_SHARED_SIGNIN");
    if (!value || !g_utf8_validate(value, -1, nullptr))
        return true;
    return platform::trim_unicode_whitespace(value) != "0";
}

std::optional<std::string> resume_shared_session(std::string_view)
{
    // This build carries no hand-off: the main window starts on the panel address and the
    // sign-in wall asks for the password.
    return std::nullopt;
}

} // namespace shell

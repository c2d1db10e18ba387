#pragma once

// The shared sign-in start: at launch, before the main window exists, it tries to take over
// the sign-in that another of the maker's desktop programs left in the credential vault.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Any thread. Shared sign-in is off only when KAVEL_SHARED_SIGNIN, with the white space around
// it removed, is exactly "0". Read afresh on every call.
bool shared_signin_enabled();

// Main thread, inside the setup step. The hand-off address that gives the main window a
// session without a password, or nothing: then the window opens the panel address.
std::optional<std::string> resume_shared_session(std::string_view panel_address);

} // namespace shell

#pragma once

// The shared sign-in start: at launch, before the main window exists, it tries to take over
// the sign-in that another of the maker's desktop programs left in the credential vault.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Any thread. Shared sign-in is off only when KAVEL_SHARED_SIGNIN, with the white space around
// it removed, is exactly "0". Read afresh on every call.
bool shared_signin_enabled();

// Why the start gave no hand-off address.
enum class ResumeError : std::uint8_t {
    NoRecord, // the vault holds no valid shared record
    Refused, // the platform refused the refresh or the ticket mint; the record is deleted
    Offline, // the refresh or the ticket mint failed in any other way; the record stays
    Busy, // the device lock was not taken; the vault was not read
    NoVault, // the vault could not be read or written, or the rotated record would be invalid
};

// Any thread. The word of the start's failure line: "no-record", "refused", "offline", "busy"
// or "no-vault".
std::string_view resume_error_word(ResumeError error);

// Main thread, inside the setup step; it may hold the thread for the device-lock wait and two
// calls to the platform. The hand-off address that gives the main window a session without a
// password, or nothing (shared sign-in off, or the start failed): then the window opens the
// panel address. Its one log line has been written either way.
std::optional<std::string> resume_shared_session(std::string_view panel_address);

} // namespace shell

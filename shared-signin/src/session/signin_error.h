#pragma once

// The failures of the shared sign-in operations, and the short words by which callers report
// them. The words are shared with the maker's other programs and pages; they never change.

#include <cstdint>
#include <string_view>

namespace shared_signin {

inline constexpr std::string_view word_busy = "busy";
inline constexpr std::string_view word_refused = "refused";
inline constexpr std::string_view word_no_vault = "no-vault";
inline constexpr std::string_view word_unavailable = "unavailable";
inline constexpr std::string_view word_bad_reply = "bad-reply";
inline constexpr std::string_view word_bad_token = "bad-token";
inline constexpr std::string_view word_bad_ticket = "bad-ticket";

struct SigninError {
    enum class Kind : uint8_t {
        Busy, // the device lock was not taken
        Refused, // the platform answered 401 or 403
        NoVault, // the vault could not be read, written or cleared, or the record would be invalid
        Carried, // an operation's own word: unavailable, bad-reply, bad-token, bad-ticket
    };

    Kind kind;
    // Only for Kind::Carried: one of the word constants above.
    std::string_view carried_word;

    static SigninError busy() { return { Kind::Busy, {} }; }
    static SigninError refused() { return { Kind::Refused, {} }; }
    static SigninError no_vault() { return { Kind::NoVault, {} }; }
    static SigninError carried(std::string_view word) { return { Kind::Carried, word }; }

    std::string_view word() const;
    friend bool operator==(const SigninError&, const SigninError&) = default;
};

} // namespace shared_signin

#pragma once

// The blocking jobs of the sign-in commands. Each builds its own shared sign-in handle, runs one
// operation of the shared sign-in library, writes one log line and hands back a boolean or the
// failure's word. They block their thread (device-lock wait, vault, network) and run on the
// runtime's blocking pool.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

// A job's outcome: a boolean, or the word the page receives as the error text.
using SigninOutcome = std::expected<bool, std::string_view>;

// The word of a job whose outcome never arrived.
inline constexpr std::string_view word_worker = "worker";

// Blocking-pool thread. Writes the shared record of the sign-in that `access_token` stands for:
// true, or the failure's word.
SigninOutcome signin_mint_job(const std::filesystem::path& state_dir, std::string access_token);

// Blocking-pool thread. Writes the shared record of the sign-in that `ticket` stands for: true,
// or the failure's word.
SigninOutcome signin_adopt_job(const std::filesystem::path& state_dir, std::string ticket);

// Blocking-pool thread. Signs out everywhere: whether a record existed, or the failure's word.
SigninOutcome signin_forget_job(const std::filesystem::path& state_dir);

} // namespace shell

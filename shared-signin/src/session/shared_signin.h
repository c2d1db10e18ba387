#pragma once

// The handle through which every shared sign-in operation runs, and those operations.

#include "platform/vault/vault.h"
#include "shared-signin/src/net/signin_http_client.h"
#include "shared-signin/src/session/signin_error.h"
#include "shared-signin/src/store/shared_record.h"

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace shared_signin {

struct VaultNames {
    std::string service;
    std::string account;
};

// Any thread. The vault keys every program of the maker uses: the build's vault service, and
// the account "shared".
VaultNames vault_names();

// A plain value made for one operation (or the few of one step) and dropped afterwards. One
// thread uses it at a time; every operation blocks that thread.
struct SharedSignin {
    std::string vault_service;
    std::string vault_account;
    std::filesystem::path state_dir;
    std::chrono::nanoseconds lock_wait;
    SigninHttpClient http;

    // Writes the record of the session that `access_token` (as the page got it) stands for.
    // Fails with busy, refused, no-vault, unavailable, bad-reply or bad-token.
    std::expected<void, SigninError> mint(std::string_view access_token);
    // Writes the record of the session that a one-time `ticket` stands for.
    // Fails with busy, refused, no-vault, unavailable, bad-reply or bad-ticket.
    std::expected<void, SigninError> adopt(std::string_view ticket);
};

// Any thread. The handle from its usual parts, made in this order: the state directory, the
// vault names, the HTTP client; a lock wait of 3 seconds.
SharedSignin make_shared_signin();

// A vault failure; its text is for people debugging, never shown to the user.
struct VaultFailure {
    std::string text;
};

// Any thread; no lock is taken by the vault operations. A holder of the device lock passes the
// lock's deadline, by which the operation fails rather than wait on; a reader without the lock
// passes none.
// A valid record, or none (no entry, or an entry that is no valid record, which stays).
std::expected<std::optional<SharedRecord>, VaultFailure> read_shared_record(
    const SharedSignin& signin, platform::VaultDeadline deadline = std::nullopt);
// Replaces the entry's secret with `record_text` (the text of a valid record).
std::expected<void, VaultFailure> write_vault_record(const SharedSignin& signin, std::string_view record_text,
    platform::VaultDeadline deadline = std::nullopt);
// Removes the entry; a missing one counts as done.
std::expected<void, VaultFailure> delete_vault_record(
    const SharedSignin& signin, platform::VaultDeadline deadline = std::nullopt);

// Under the device lock: ends the record's sign-in at the platform, deletes the record, and
// writes a larger sign-out marker. Whether a record existed; or busy, or no-vault.
std::expected<bool, SigninError> sign_out_everywhere(SharedSignin& signin);

} // namespace shared_signin

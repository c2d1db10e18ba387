#pragma once

// The credential vault: one secret text per (service, account), in the store the desktop
// offers. On Linux that is the freedesktop Secret Service (vault_secret_service.cpp); another
// system's store goes in a file of its own beside it, behind the same functions.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A vault failure, with the store's own text. Callers never show it; it is for people reading
// a debugger or a test's output.
struct VaultError {
    std::string text;
};

// One entry of the vault. Any thread; each call blocks until the store answers. One value is
// used by one thread at a time.
class VaultEntry {
public:
    virtual ~VaultEntry() = default;

    // The secret's bytes as stored (they need not be UTF-8 text, and may hold NUL bytes); none
    // when there is no entry. An entry the store holds but will not give without asking the
    // user (a locked collection) is a failure, never none.
    virtual std::expected<std::optional<std::string>, VaultError> read_secret() = 0;
    // Replaces the secret of the entry, making the entry when there is none.
    virtual std::expected<void, VaultError> write_secret(std::string_view text) = 0;
    // Removes the entry; a missing one counts as done.
    virtual std::expected<void, VaultError> delete_secret() = 0;
};

// The moment by which vault calls give up, with a failure, whatever they still wait for: the
// store's answer, or the user's in a dialog that the store opened for them (the store is told to
// close it). None waits as long as the store takes.
using VaultDeadline = std::optional<std::chrono::steady_clock::time_point>;

// Any thread. Connects to the store; fails when there is none to reach. The connection and every
// call of the entry end by `deadline`.
std::expected<std::unique_ptr<VaultEntry>, VaultError> open_vault_entry(
    std::string_view service, std::string_view account, VaultDeadline deadline = std::nullopt);

} // namespace platform

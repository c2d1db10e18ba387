#include "config/settings/build_settings.h"
#include "platform/expected/try.h"
#include "platform/vault/vault.h"
#include "shared-signin/src/session/shared_signin.h"

namespace shared_signin {

namespace {

std::expected<std::unique_ptr<platform::VaultEntry>, VaultFailure> open_entry(
    const SharedSignin& signin, platform::VaultDeadline deadline)
{
    auto entry = platform::open_vault_entry(signin.vault_service, signin.vault_account, deadline);
    if (!entry)
        return std::unexpected(VaultFailure { entry.error().text });
    return std::move(*entry);
}

} // namespace

VaultNames vault_names()
{
    return { config::build_settings().vault_service, "shared" };
}

std::expected<std::optional<SharedRecord>, VaultFailure> read_shared_record(
    const SharedSignin& signin, platform::VaultDeadline deadline)
{
    auto entry = TRY(open_entry(signin, deadline));
    auto text = entry->read_secret();
    if (!text)
        return std::unexpected(VaultFailure { text.error().text });
    if (!*text)
        return std::optional<SharedRecord>();
    // A secret that is no UTF-8 text, or holds a NUL byte, is no JSON value either: a damaged
    // entry, read as no record like any other.
    return parse_shared_record(**text);
}

std::expected<void, VaultFailure> write_vault_record(
    const SharedSignin& signin, std::string_view record_text, platform::VaultDeadline deadline)
{
    auto entry = TRY(open_entry(signin, deadline));
    if (auto written = entry->write_secret(record_text); !written)
        return std::unexpected(VaultFailure { written.error().text });
    return {};
}

std::expected<void, VaultFailure> delete_vault_record(
    const SharedSignin& signin, platform::VaultDeadline deadline)
{
    auto entry = TRY(open_entry(signin, deadline));
    if (auto deleted = entry->delete_secret(); !deleted)
        return std::unexpected(VaultFailure { deleted.error().text });
    return {};
}

} // namespace shared_signin

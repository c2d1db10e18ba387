// The vault over the freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC), through
// libsecret. An entry is the item whose attributes "service" and "account" match, under the
// generic schema and matched by those attributes only, so that what other programs store with
// the same two attributes (for example `secret-tool store`) is the same entry. New entries go to
// the default collection as UTF-8 "text/plain" secrets.
//
// libsecret's simple password calls answer "nothing" both for a missing entry and for one in a
// locked collection, and would ask the user to unlock. A vault that cannot be read without a
// prompt must be a failure here, so the items are searched without unlocking and their locked
// state is looked at.
//
// A call may wait long: for a store that is slow to answer, or for the user, when the store opens
// a dialog of its own (a keyring without a default collection asks for a new keyring's password
// before it can store). Every call of an entry takes one cancellable, cancelled at the entry's
// deadline, which also withdraws the store's request for the dialog.

#include "platform/expected/try.h"
#include "platform/glib/owned.h"
#include "platform/vault/vault.h"

#include <condition_variable>
#include <libsecret/secret.h>
#include <mutex>
#include <stop_token>
#include <thread>

namespace platform {

namespace {

// A list of items, each holding a reference of its own.
void free_item_list(GList* list)
{
    g_list_free_full(list, g_object_unref);
}

using ItemList = GOwned<GList, free_item_list>;
using HashTablePtr = GOwned<GHashTable, g_hash_table_unref>;
using SecretValuePtr = GOwned<SecretValue, secret_value_unref>;

const SecretSchema* generic_schema()
{
    static const SecretSchema schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

VaultError error_from(GError* raw, std::string_view doing)
{
    GErrorPtr error(raw);
    std::string text(doing);
    if (error && error->message)
        text += std::string(": ") + error->message;
    return VaultError { std::move(text) };
}

// A GCancellable that a thread of its own cancels at the deadline. libsecret's blocking calls
// run their own loop on the calling thread and so cannot be woken from it; a cancellable is
// the way to end them from elsewhere. Without a deadline it is never cancelled.
class DeadlineCancellable {
public:
    explicit DeadlineCancellable(VaultDeadline deadline)
        : m_cancellable(g_cancellable_new())
    {
        if (!deadline)
            return;
        m_timer = std::jthread([cancellable = m_cancellable.get(), at = *deadline](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            wake.wait_until(lock, stop, at, [] { return false; });
            if (!stop.stop_requested())
                g_cancellable_cancel(cancellable);
        });
    }

    GCancellable* get() const { return m_cancellable.get(); }

private:
    GObjectPtr<GCancellable> m_cancellable;
    // Declared after the cancellable, so that it is stopped and joined before that goes.
    std::jthread m_timer;
};

class SecretServiceEntry final : public VaultEntry {
public:
    SecretServiceEntry(GObjectPtr<SecretService> service, std::string service_name, std::string account,
        std::unique_ptr<DeadlineCancellable> cancellable)
        : m_service(std::move(service))
        , m_service_name(std::move(service_name))
        , m_account(std::move(account))
        , m_cancellable(std::move(cancellable))
    {
    }

    std::expected<std::optional<std::string>, VaultError> read_secret() override
    {
        auto items = TRY(search(SECRET_SEARCH_LOAD_SECRETS));
        SecretItem* item = first_unlocked(items.get());
        if (!item) {
            if (auto locked = locked_away(items.get()))
                return std::unexpected(*locked);
            return std::optional<std::string>();
        }
        SecretValuePtr value(secret_item_get_secret(item));
        if (!value) {
            GError* error = nullptr;
            if (!secret_item_load_secret_sync(item, cancellable(), &error))
                return std::unexpected(error_from(error, "reading the vault entry failed"));
            value.reset(secret_item_get_secret(item));
            if (!value)
                return std::unexpected(VaultError { "the vault entry has no secret" });
        }
        // The bytes as they are, also when they are no UTF-8 text or hold a NUL: such an entry is
        // damaged, and only the reader knows what it should have held. A failure here would
        // leave it standing, since nothing could tell it from a vault that cannot be read.
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        return std::optional<std::string>(std::string(bytes, length));
    }

    std::expected<void, VaultError> write_secret(std::string_view text) override
    {
        SecretValuePtr value(secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));
        auto items = TRY(search(SECRET_SEARCH_NONE));
        if (SecretItem* item = first_unlocked(items.get())) {
            GError* error = nullptr;
            if (!secret_item_set_secret_sync(item, value.get(), cancellable(), &error))
                return std::unexpected(error_from(error, "writing the vault entry failed"));
            return {};
        }
        // A second, readable entry beside a locked one would leave two records; and storing into
        // a locked collection would ask the user. Both are failures.
        if (auto locked = locked_away(items.get()))
            return std::unexpected(*locked);
        std::string label = m_account + "." + m_service_name;
        GError* error = nullptr;
        if (!secret_service_store_sync(m_service.get(), generic_schema(), attributes().get(),
                SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), cancellable(), &error))
            return std::unexpected(error_from(error, "storing the vault entry failed"));
        return {};
    }

    std::expected<void, VaultError> delete_secret() override
    {
        auto items = TRY(search(SECRET_SEARCH_NONE));
        for (GList* node = items.get(); node; node = node->next) {
            auto* item = static_cast<SecretItem*>(node->data);
            if (secret_item_get_locked(item))
                return std::unexpected(VaultError { "the vault entry is locked" });
            GError* error = nullptr;
            if (!secret_item_delete_sync(item, cancellable(), &error))
                return std::unexpected(error_from(error, "deleting the vault entry failed"));
        }
        return {};
    }

private:
    HashTablePtr attributes() const
    {
        return HashTablePtr(secret_attributes_build(
            generic_schema(), "service", m_service_name.c_str(), "account", m_account.c_str(), nullptr));
    }

    // Every matching item of every collection, locked ones included, none of them unlocked.
    std::expected<ItemList, VaultError> search(SecretSearchFlags extra)
    {
        GError* error = nullptr;
        auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | extra);
        GList* found = secret_service_search_sync(
            m_service.get(), generic_schema(), attributes().get(), flags, cancellable(), &error);
        if (error)
            return std::unexpected(error_from(error, "searching the vault failed"));
        return ItemList(found);
    }

    static SecretItem* first_unlocked(GList* items)
    {
        for (GList* node = items; node; node = node->next)
            if (!secret_item_get_locked(static_cast<SecretItem*>(node->data)))
                return static_cast<SecretItem*>(node->data);
        return nullptr;
    }

    // When no unlocked item matched: a failure if one matched but is locked, or if the default
    // collection (which a missing entry would be in) is locked and so could hide one.
    std::optional<VaultError> locked_away(GList* items)
    {
        if (items)
            return VaultError { "the vault entry is locked" };
        auto locked = default_collection_locked();
        if (!locked)
            return locked.error();
        if (*locked)
            return VaultError { "the default collection is locked" };
        return std::nullopt;
    }

    // Whether the collection new entries go to is locked. A store without a default collection
    // is not locked: storing makes one there as it would for any program.
    std::expected<bool, VaultError> default_collection_locked()
    {
        GError* error = nullptr;
        GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
            m_service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable(), &error));
        if (error)
            return std::unexpected(error_from(error, "finding the default collection failed"));
        return collection && secret_collection_get_locked(collection.get());
    }

    GCancellable* cancellable() const { return m_cancellable->get(); }

    GObjectPtr<SecretService> m_service;
    std::string m_service_name;
    std::string m_account;
    std::unique_ptr<DeadlineCancellable> m_cancellable;
};

} // namespace

std::expected<std::unique_ptr<VaultEntry>, VaultError> open_vault_entry(
    std::string_view service, std::string_view account, VaultDeadline deadline)
{
    auto cancellable = std::make_unique<DeadlineCancellable>(deadline);
    GError* error = nullptr;
    GObjectPtr<SecretService> connection(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable->get(), &error));
    if (!connection)
        return std::unexpected(error_from(error, "the Secret Service cannot be reached"));
    return std::make_unique<SecretServiceEntry>(
        std::move(connection), std::string(service), std::string(account), std::move(cancellable));
}

} // namespace platform

// A vault whose matching items are not all unlocked: the record reads from the one that is, yet
// an item in a locked collection can neither be deleted nor stand beside a second, readable
// record. The suite runs in a ctest entry of its own, since the collection it locks stays locked.

#include "platform/glib/owned.h"
#include "tests/shared-signin/vault_fixture.h"

#include <libsecret/secret.h>

using namespace std::chrono_literals;

namespace {

using platform::GErrorPtr;
using platform::GObjectPtr;

class PartlyLockedVault : public signin_test::VaultTest {
protected:
    // Another program's copy of `text` under the vault keys of `service`, in the session
    // collection, which stays unlocked.
    static void store_in_session(const std::string& service, const std::string& text)
    {
        auto stored = test_support::run_process({ "sh", "-c",
            "printf '%s' \"$0\" | secret-tool store --label=copy --collection=session service \"$1\" account "
            "shared",
            text, service });
        ASSERT_EQ(stored.exit_code, 0) << stored.err;
    }

    // Locks the login collection for good and makes the session collection the one that new
    // entries go to, as a desktop whose default keyring is another, unlocked one.
    static void lock_login_and_default_to_session()
    {
        GError* raw = nullptr;
        GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
        GErrorPtr error(raw);
        ASSERT_TRUE(service) << error->message;
        GObjectPtr<SecretCollection> login(secret_collection_for_alias_sync(
            service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
        error.reset(raw);
        ASSERT_TRUE(login) << (error ? error->message : "no default collection");
        GObjectPtr<SecretCollection> session(secret_collection_for_alias_sync(
            service.get(), SECRET_COLLECTION_SESSION, SECRET_COLLECTION_NONE, nullptr, &raw));
        error.reset(raw);
        ASSERT_TRUE(session) << (error ? error->message : "no session collection");

        GList* objects = g_list_append(nullptr, login.get());
        gint locked = secret_service_lock_sync(service.get(), objects, nullptr, nullptr, &raw);
        g_list_free(objects);
        error.reset(raw);
        ASSERT_EQ(locked, 1);
        ASSERT_TRUE(secret_service_set_alias_sync(service.get(), "default", session.get(), nullptr, &raw));
        error.reset(raw);
        ASSERT_TRUE(secret_collection_get_locked(login.get()));
        ASSERT_FALSE(secret_collection_get_locked(session.get()));
    }
};

} // namespace

TEST_F(PartlyLockedVault, ALockedMatchingItemFailsTheSignOutAndTheWrite)
{
    // This test's record in the login collection with a copy in the session collection, and
    // another service's record only in the login collection; then the login collection locked.
    ASSERT_TRUE(signin().mint(standin().signin_state().issue_access_token("u1")));
    auto text = lookup();
    ASSERT_TRUE(text);
    store_in_session(m_service, *text);
    const std::string other_service = unique_service();
    shared_signin::SharedSignin other { other_service, "shared", m_state, 3s, make_client() };
    ASSERT_TRUE(shared_signin::write_vault_record(other, *text));
    lock_login_and_default_to_session();

    // The record reads from its unlocked copy, but the locked item cannot be deleted: the sign-
    // out fails with no-vault and moves no marker on.
    auto record = shared_signin::read_shared_record(signin());
    ASSERT_TRUE(record && *record);
    EXPECT_EQ(shared_signin::shared_record_json(**record), *text);
    auto handle = signin();
    auto signed_out = shared_signin::sign_out_everywhere(handle);
    ASSERT_FALSE(signed_out) << "signed out, record " << (*signed_out ? "removed" : "absent");
    EXPECT_EQ(signed_out.error().word(), "no-vault");
    EXPECT_FALSE(marker_exists());
    EXPECT_FALSE(lock_file_exists());

    // The other service's only item is locked: a write must not store a second record beside
    // it in the unlocked default collection.
    auto written = shared_signin::write_vault_record(other, *text);
    EXPECT_FALSE(written);
    auto found = test_support::run_process(
        { "secret-tool", "lookup", "service", other_service, "account", "shared" });
    EXPECT_NE(found.exit_code, 0) << "readable now: " << found.out;
    auto read_back = shared_signin::read_shared_record(other);
    EXPECT_FALSE(read_back) << "read as " << (read_back->has_value() ? "a record" : "none");
}

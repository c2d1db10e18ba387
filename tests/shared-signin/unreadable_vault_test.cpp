// A vault that cannot be read is a failure, never "no record": with its collection locked, and
// with no Secret Service (no D-Bus session) at all. Both suites run in ctest entries of their
// own, since a locked collection stays locked and a missing bus stays missing for the process.

#include "platform/glib/owned.h"
#include "tests/shared-signin/vault_fixture.h"

#include <cstdlib>
#include <libsecret/secret.h>

namespace {

// The checks both situations share: reads fail, sign-out fails with no-vault and writes no
// marker, mint and adopt fail with no-vault, and the program's modes say so.
class UnreadableVault : public signin_test::VaultTest {
protected:
    void expect_unreadable()
    {
        auto record = shared_signin::read_shared_record(signin());
        ASSERT_FALSE(record) << "read as " << (record->has_value() ? "a record" : "none");

        auto handle = signin();
        auto signed_out = shared_signin::sign_out_everywhere(handle);
        ASSERT_FALSE(signed_out);
        EXPECT_EQ(signed_out.error().word(), "no-vault");
        EXPECT_FALSE(marker_exists());
        EXPECT_FALSE(lock_file_exists());

        auto minted = signin().mint(standin().signin_state().issue_access_token("u1"));
        ASSERT_FALSE(minted);
        EXPECT_EQ(minted.error().word(), "no-vault");
        auto adopted = signin().adopt(standin().signin_state().issue_ticket("u1"));
        ASSERT_FALSE(adopted);
        EXPECT_EQ(adopted.error().word(), "no-vault");
        EXPECT_FALSE(lock_file_exists());

        auto program = test_support::build_folder() + "/kavel-worldloom-test";
        auto state = test_support::run_process({ program, "--kavel-signin-state" }, program_environment());
        EXPECT_EQ(state.exit_code, 0);
        EXPECT_EQ(state.out, "shared sign-in: signed out\n");
        EXPECT_EQ(state.err, "");
        auto sign_out = test_support::run_process({ program, "--kavel-signout" }, program_environment());
        EXPECT_EQ(sign_out.exit_code, 2);
        EXPECT_EQ(sign_out.out, "");
        EXPECT_EQ(sign_out.err, "shared sign-in: sign-out failed (no-vault)\n");
        EXPECT_FALSE(marker_exists());
    }
};

using LockedVault = UnreadableVault;
using NoSecretService = UnreadableVault;

} // namespace

TEST_F(LockedVault, ReadsFail)
{
    // A record of our own and one of another service, then the whole collection locked.
    ASSERT_TRUE(signin().mint(standin().signin_state().issue_access_token("u1")));
    ASSERT_TRUE(lookup());
    GError* error = nullptr;
    platform::GObjectPtr<SecretService> service(
        secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
    ASSERT_TRUE(service) << error->message;
    platform::GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
    ASSERT_TRUE(collection);
    GList* objects = g_list_append(nullptr, collection.get());
    gint locked = secret_service_lock_sync(service.get(), objects, nullptr, nullptr, &error);
    g_list_free(objects);
    ASSERT_EQ(locked, 1);

    expect_unreadable();
    // A service with no entry at all is unreadable too while its collection is locked.
    m_service = unique_service();
    expect_unreadable();
}

TEST_F(NoSecretService, ReadsFail)
{
    // Nothing of a session bus may be found: not by address, and not in the runtime folder.
    ASSERT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    test_support::TempFolder runtime("kavel-no-bus");
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    expect_unreadable();
}

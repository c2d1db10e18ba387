#pragma once

// A test with its own stand-in, its own vault service name and its own state folder, and the
// ways to look at what the library left: the vault through `secret-tool` (another program, as
// the maker's other programs would be), the state folder's files, and the program's modes.

#include "shared-signin/src/session/shared_signin.h"
#include "tests/shared-signin/standin_fixture.h"
#include "tests/support/child_process.h"

#include <random>

namespace signin_test {

class VaultTest : public StandinTest {
protected:
    shared_signin::SharedSignin signin(std::chrono::nanoseconds lock_wait = std::chrono::seconds(3)) const
    {
        return { m_service, "shared", m_state, lock_wait, make_client() };
    }

    // What another program finds under the vault keys: the secret, or none.
    std::optional<std::string> lookup() const
    {
        auto result = test_support::run_process(
            { "secret-tool", "lookup", "service", m_service, "account", "shared" });
        if (result.exit_code != 0)
            return std::nullopt;
        return result.out;
    }

    // The environment under which the test build of the program (or the worker) uses this
    // test's stand-in, vault service and state folder.
    test_support::EnvironmentChanges program_environment() const
    {
        return { { "KAVEL_TEST_WEB_ORIGIN", standin().origin() },
            { "KAVEL_TEST_CA_FILE", standin().ca_file().string() }, { "KAVEL_TEST_VAULT_SERVICE", m_service },
            { "KAVEL_SIGNIN_DIR", m_state.string() } };
    }

    bool lock_file_exists() const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(m_state / "device.lock"));
    }
    bool marker_exists() const { return std::filesystem::exists(m_state / "signed-out-at"); }

    static std::string unique_service()
    {
        std::random_device random;
        return "ir.kavel.test." + std::to_string(random()) + std::to_string(random());
    }

    std::string m_service = unique_service();
    std::filesystem::path m_state = m_folder.path() / "state";
};

} // namespace signin_test

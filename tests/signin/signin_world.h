#pragma once

// The world of the shell's sign-in tests that run in the test's own process: one stand-in of the
// platform and one vault service for the whole process (the build's settings are read once, on
// first use, from the environment set here), and a sign-in state folder of each test's own.

#include "shared-signin/src/session/shared_signin.h"
#include "tests/standin/standin.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

namespace shell_signin_test {

struct ProcessWorld {
    test_support::TempFolder folder { "kavel-shell-signin" };
    std::unique_ptr<standin::Standin> standin;

    ProcessWorld()
    {
        standin = standin::Standin::start(folder.path() / "standin");
        if (!standin)
            return;
        std::random_device random;
        std::string service = "ir.kavel.shell-test." + std::to_string(random()) + std::to_string(random());
        setenv("KAVEL_TEST_WEB_ORIGIN", standin->origin().c_str(), 1);
        setenv("KAVEL_TEST_CA_FILE", standin->ca_file().c_str(), 1);
        setenv("KAVEL_TEST_VAULT_SERVICE", service.c_str(), 1);
    }

    static ProcessWorld& get()
    {
        static ProcessWorld world;
        return world;
    }
};

class SigninWorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ProcessWorld::get().standin) << "the stand-in did not start";
        setenv("KAVEL_SIGNIN_DIR", m_state.string().c_str(), 1);
        unsetenv("KAVEL_SHARED_SIGNIN");
        for (const char* endpoint : { "ticket", "client-session", "refresh", "logout", "session" })
            standin().set_fault(endpoint, "");
        standin().clear_requests();
        ASSERT_TRUE(shared_signin::delete_vault_record(signin()));
    }

    standin::Standin& standin() { return *ProcessWorld::get().standin; }

    shared_signin::SharedSignin signin() const { return shared_signin::make_shared_signin(); }

    // A record in the vault for `user_id` with a refresh token the stand-in honours; its token.
    std::string seed_record(const std::string& user_id)
    {
        std::string token = standin().signin_state().issue_refresh_token(user_id);
        auto record = shared_signin::make_shared_record(user_id, token);
        EXPECT_TRUE(record
            && shared_signin::write_vault_record(signin(), shared_signin::shared_record_json(*record)));
        return token;
    }

    std::optional<shared_signin::SharedRecord> stored_record() const
    {
        auto record = shared_signin::read_shared_record(signin());
        EXPECT_TRUE(record) << "the vault could not be read";
        return record ? *record : std::nullopt;
    }

    // The entry's secret as another program finds it, whether or not it is a valid record.
    static std::optional<std::string> raw_secret()
    {
        auto result = test_support::run_process({ "secret-tool", "lookup", "service",
            shared_signin::vault_names().service, "account", "shared" });
        if (result.exit_code != 0)
            return std::nullopt;
        return result.out;
    }

    std::vector<std::string> paths_called()
    {
        std::vector<std::string> paths;
        for (const auto& request : standin().requests())
            paths.push_back(request.path);
        return paths;
    }

    test_support::TempFolder m_folder { "kavel-shell-signin-test" };
    std::filesystem::path m_state = m_folder.path() / "state";
};

} // namespace shell_signin_test

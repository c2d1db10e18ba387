// The one-shot modes of the program, run as processes of the test build against this test's
// stand-in, vault service and state folder.

#include "shared-signin/src/store/device_lock.h"
#include "shared-signin/src/store/signed_out_marker.h"
#include "tests/shared-signin/vault_fixture.h"

using namespace std::chrono_literals;

namespace {

class SigninModes : public signin_test::VaultTest {
protected:
    void SetUp() override
    {
        VaultTest::SetUp();
        // The token is stored while it is passed on, because run() later needs the exact value to
        // search for.
        ASSERT_TRUE(signin().mint(m_access_token = standin().signin_state().issue_access_token("mode-user")));
        auto record = shared_signin::read_shared_record(signin());
        ASSERT_TRUE(record && *record);
        m_refresh_token = (*record)->refresh_token;
        // The tickets appear only in the bodies of the requests that minting sent, so they must be
        // collected before clear_requests() drops those requests.
        for (const auto& request : standin().requests_to("/api/sso/client-session"))
            m_secrets.push_back(nlohmann::json::parse(request.body).at("ticket").get<std::string>());
        m_secrets.push_back(m_access_token);
        m_secrets.push_back(m_refresh_token);
        // Without this, the requests made by minting would fail the later checks that a mode sent
        // none.
        standin().clear_requests();
    }

    test_support::ProcessResult run(
        std::vector<std::string> arguments, test_support::EnvironmentChanges extra = {})
    {
        arguments.insert(arguments.begin(), test_support::build_folder() + "/kavel-worldloom-test");
        auto environment = program_environment();
        environment.merge(extra);
        auto result = test_support::run_process(arguments, environment);
        // Whatever the program writes, no credential is in it.
        for (const auto& secret : m_secrets) {
            EXPECT_EQ(result.out.find(secret), std::string::npos) << "stdout holds a credential";
            EXPECT_EQ(result.err.find(secret), std::string::npos) << "stderr holds a credential";
        }
        return result;
    }

    void expect_line(const test_support::ProcessResult& result, int exit_code, const std::string& out,
        const std::string& err)
    {
        EXPECT_EQ(result.exit_code, exit_code);
        EXPECT_EQ(result.out, out);
        EXPECT_EQ(result.err, err);
    }

    std::string m_access_token;
    std::string m_refresh_token;
    std::vector<std::string> m_secrets;
};

} // namespace

TEST_F(SigninModes, StateQueryThenSignOut)
{
    expect_line(run({ "--kavel-signin-state" }), 0, "shared sign-in: signed in\n", "");
    EXPECT_TRUE(standin().requests().empty());
    EXPECT_FALSE(lock_file_exists());

    expect_line(run({ "--kavel-signout" }), 0, "shared sign-in: signed out (record removed)\n", "");
    auto logouts = standin().requests_to("/api/auth/logout");
    ASSERT_EQ(logouts.size(), 1u);
    // The body is compared as exact text, key order included. The token is the one read from the
    // record in SetUp, which shows that the program sent the stored token.
    EXPECT_EQ(logouts[0].body, R"({"everywhere":true,"refreshToken":")" + m_refresh_token + R"("})");
    EXPECT_FALSE(lookup());
    EXPECT_FALSE(lock_file_exists());
    int64_t marker = shared_signin::read_signed_out_at(m_state);
    EXPECT_GT(marker, 0);

    expect_line(run({ "--kavel-signin-state" }), 0, "shared sign-in: signed out\n", "");
    // No record: the marker is still written, larger than before.
    expect_line(run({ "--kavel-signout" }), 0, "shared sign-in: signed out (no record)\n", "");
    // The comparison is strict, so a sign-out that finds nothing to remove must still move the
    // marker forward. The logout count stays at one, since without a record there is no refresh
    // token to send.
    EXPECT_GT(shared_signin::read_signed_out_at(m_state), marker);
    EXPECT_EQ(standin().requests_to("/api/auth/logout").size(), 1u);
}

TEST_F(SigninModes, StateQueryWinsAndFlagsMayStandAnywhere)
{
    std::vector<std::string> orders[] = {
        { "--kavel-signin-state", "--kavel-signout" },
        { "--kavel-signout", "--kavel-signin-state" },
        { "https://elsewhere.example/panel", "--kavel-signin-state" },
    };
    for (const auto& arguments : orders) {
        SCOPED_TRACE(arguments.front());
        expect_line(run(arguments), 0, "shared sign-in: signed in\n", "");
        // Switching the variable to "0" must not change the answer to a state query.
        expect_line(run(arguments, { { "KAVEL_SHARED_SIGNIN", "0" } }), 0, "shared sign-in: signed in\n", "");
    }
    // Two of the orders also carry the sign-out flag, so a surviving record, no requests and no
    // marker show that it was ignored.
    EXPECT_TRUE(lookup());
    EXPECT_TRUE(standin().requests().empty());
    EXPECT_FALSE(marker_exists());

    // A flag that differs in any way is no flag.
    for (std::string near : { "--kavel-signout=1", "--Kavel-signout", " --kavel-signout" }) {
        SCOPED_TRACE(near);
        auto result = run({ near });
        EXPECT_EQ(result.out.find("shared sign-in"), std::string::npos);
    }
    EXPECT_TRUE(lookup());
    EXPECT_FALSE(marker_exists());
}

TEST_F(SigninModes, SignOutGivesUpWithBusyWhileTheLockIsHeld)
{
    // The test process takes the lock in the folder that the program gets through
    // KAVEL_SIGNIN_DIR, so the two really compete for it. A zero wait is enough because nothing
    // else uses this folder.
    auto held = shared_signin::acquire_device_lock(m_state, 0s);
    ASSERT_TRUE(held);
    auto start = std::chrono::steady_clock::now();
    auto result = run({ "--kavel-signout" });
    auto waited = std::chrono::steady_clock::now() - start;
    expect_line(result, 2, "", "shared sign-in: sign-out failed (busy)\n");
    // Only a lower bound is checked: giving up early fails, while a slow machine does not.
    EXPECT_GE(waited, 3s);
    EXPECT_TRUE(lookup());
    EXPECT_FALSE(marker_exists());
    EXPECT_TRUE(standin().requests().empty());
}

// The blocking jobs of the sign-in commands against a real Secret Service and the platform
// stand-in: the outcome each hands back, the one line each logs, and no credential in it.

#include "shared-signin/src/store/signed_out_marker.h"
#include "src/signin/signin_jobs.h"
#include "tests/shared-signin/lock_files.h"
#include "tests/signin/captured_stderr.h"
#include "tests/signin/signin_world.h"

#include <functional>

namespace {

using namespace std::chrono_literals;
using shell_signin_test::SigninWorldTest;

using SigninJobs = SigninWorldTest;

// Takes each case through the same steps: rebuild the world, let the case arrange it and return a
// credential, run the job while standard error is captured and timed, then compare four results.
// These are the outcome, the exact log text, the user left in the vault and the signed-out marker.
// The cases share one fixture, so a case relies on the reset at the top of the loop and not on
// what an earlier case left behind.
TEST_F(SigninJobs, OutcomesAndLogLines)
{
    auto& platform = standin().signin_state();
    struct Case {
        const char* name;
        // Prepares the world and returns the credential the job is given, if any.
        std::function<std::string()> arrange;
        std::function<shell::SigninOutcome(const std::filesystem::path&, std::string)> job;
        shell::SigninOutcome expected;
        std::string log;
        std::optional<std::string> user_in_vault;
    };
    auto mint = [](const std::filesystem::path& dir, std::string token) {
        return shell::signin_mint_job(dir, token);
    };
    auto adopt = [](const std::filesystem::path& dir, std::string ticket) {
        return shell::signin_adopt_job(dir, ticket);
    };
    // Takes a credential and drops it, so that forget fits the same signature as mint and adopt
    // and can share their table.
    auto forget = [](const std::filesystem::path& dir, std::string) { return shell::signin_forget_job(dir); };
    auto fault = [this](const char* endpoint, const char* kind, std::string credential) {
        standin().set_fault(endpoint, kind);
        return credential;
    };
    // Has to be called from `arrange`, which runs after the state folder is removed; a lock file
    // planted any earlier would be deleted with the folder.
    auto hold_lock = [this] { signin_test::plant_lock_file(m_state, 1s); };
    Case cases[] = {
        { "mint", [&] { return platform.issue_access_token("u-mint"); }, mint, true,
            "mint: shared record written", "u-mint" },
        { "mint with a blank token", [] { return std::string(" \t "); }, mint, std::unexpected("bad-token"),
            "mint: bad-token", std::nullopt },
        { "mint refused", [&] { return fault("ticket", "401", platform.issue_access_token("u-mint")); }, mint,
            std::unexpected("refused"), "mint: refused", std::nullopt },
        { "mint unreachable", [&] { return fault("ticket", "drop", platform.issue_access_token("u-mint")); },
            mint, std::unexpected("unavailable"), "mint: unavailable", std::nullopt },
        { "mint without a ticket",
            [&] { return fault("ticket", "missing-member", platform.issue_access_token("u")); }, mint,
            std::unexpected("bad-reply"), "mint: bad-reply", std::nullopt },
        { "mint while the lock is held",
            [&] {
                hold_lock();
                return platform.issue_access_token("u-mint");
            },
            mint, std::unexpected("busy"), "mint: busy", std::nullopt },
        { "adopt", [&] { return platform.issue_ticket("u-adopt"); }, adopt, true,
            "adopt: shared record written", "u-adopt" },
        { "adopt an empty ticket", [] { return std::string(); }, adopt, std::unexpected("bad-ticket"),
            "adopt: bad-ticket", std::nullopt },
        { "adopt a spent ticket", [] { return std::string("tk-spent-0123456789"); }, adopt,
            std::unexpected("refused"), "adopt: refused", std::nullopt },
        { "forget a record",
            [&] {
                seed_record("u-forget");
                return std::string();
            },
            forget, true, "forget: record removed", std::nullopt },
        { "forget without a record", [] { return std::string(); }, forget, false, "forget: no record",
            std::nullopt },
        { "forget while the lock is held",
            [&] {
                // The record is seeded so that a forget that gives up as "busy" has something to
                // leave behind: the vault must still name "u-forget" afterwards.
                seed_record("u-forget");
                hold_lock();
                return std::string();
            },
            forget, std::unexpected("busy"), "forget: busy", "u-forget" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework calls SetUp once for the whole test, not once for each row, so the
        // loop calls it again itself.
        SetUp();
        // Jobs start without a state folder unless `arrange` makes one. This also drops a marker
        // moved by an earlier forget, which would otherwise make the marker check of a later mint
        // or adopt fail.
        std::filesystem::remove_all(m_state);
        // Arranging comes before the capture and the clock, so that neither its output nor its
        // time is counted as the job's.
        std::string credential = c.arrange();
        CapturedStderr captured;
        auto start = std::chrono::steady_clock::now();
        auto outcome = c.job(m_state, credential);
        auto waited = std::chrono::steady_clock::now() - start;
        // Read before the vault is queried below, so that the text ends with what the job itself
        // wrote.
        std::string log = captured.text();
        EXPECT_EQ(outcome, c.expected);
        // A held lock is waited for 3 seconds, neither less nor more.
        if (!c.expected && c.expected.error() == "busy") {
            EXPECT_GE(waited, 3s);
            EXPECT_LE(waited, 4s);
        }
        // Compared whole, so a second line or a missing line end fails as well as a wrong word.
        EXPECT_EQ(log, "[kavel-signin] " + c.log + "\n");

        auto stored = stored_record();
        EXPECT_EQ(stored ? std::optional(stored->user_id) : std::nullopt, c.user_in_vault);
        // An empty string is found at position 0 of any text, so the cases without a credential
        // have to skip this search.
        if (!credential.empty()) {
            EXPECT_EQ(log.find(credential), std::string::npos);
        }
        // Only a sign-out everywhere that went through moves the marker on.
        bool forgot = std::string_view(c.name).starts_with("forget") && outcome.has_value();
        // An outcome of false still has a value: "forget without a record" expects a moved marker
        // although nothing was removed, while "forget while the lock is held" holds an error and
        // expects the marker at 0.
        EXPECT_EQ(shared_signin::read_signed_out_at(m_state) > 0, forgot);
    }
}

} // namespace

// The shell's mint command against a keyring as on a fresh desktop, which has no collection to
// store into: storing the record opens the keyring's dialog for a new keyring's password on the
// shell's display, and nobody answers it. The page's call ends with "no-vault" a minute after
// the mint took the device lock, the dialog closes, and the command-line sign-out of another
// program, busy until then, gets through.

#include "tests/signin/signin_shell_fixture.h"
#include "tests/support/keyring_dialog.h"

#include <iostream>

namespace {

using Clock = std::chrono::steady_clock;
using SigninWithKeyringDialog = SigninShellFixture;

} // namespace

TEST_F(SigninWithKeyringDialog, AMintGivesUpAfterAMinuteAndAnotherProgramSignsOut)
{
    std::string access = page_access_token("u-page");
    nlohmann::json calls = nlohmann::json::array({
        { { "tag", "mint" }, { "cmd", "kavel_signin_mint" }, { "args", { { "access", access } } } },
    });
    auto shell = launch_signin({ world.origin() + "/app/probe?" + calls_query(calls) }, std::nullopt);
    ASSERT_TRUE(shell);
    ASSERT_TRUE(test_support::wait_for_keyring_dialog(test_support::DialogState::Open, 60s))
        << "the keyring opened no dialog; the shell wrote:\n"
        << shell->standard_error();
    // The mint took the lock just before the dialog was seen.
    const auto seen = Clock::now();

    // Another program signs out, one try after another, until one gets through; without a bound
    // on the mint's hold, none ever would, so the tries end after two and a half minutes.
    test_support::EnvironmentChanges signout_environment;
    for (const auto& [name, value] : signin_environment(std::nullopt))
        signout_environment[name] = value;
    std::optional<test_support::ProcessResult> through;
    std::chrono::duration<double> waited {};
    double last_seen_open = 0;
    while (!through && Clock::now() - seen < 150s) {
        auto signout = test_support::run_process(
            { test_support::build_folder() + "/kavel-worldloom-test", "--kavel-signout" },
            signout_environment);
        waited = Clock::now() - seen;
        if (signout.exit_code == 0)
            through = signout;
        else
            EXPECT_EQ(signout.err, "shared sign-in: sign-out failed (busy)\n");
        if (test_support::keyring_dialog_open())
            last_seen_open = waited.count();
    }
    std::cout << "the dialog was seen open " << last_seen_open
              << " s after it opened; another program's sign-out "
              << (through ? "got through " : "was still busy ") << waited.count() << " s after it opened\n";

    ASSERT_TRUE(through) << "no sign-out got through while the dialog was open";
    EXPECT_EQ(through->out, "shared sign-in: signed out (no record)\n");
    // A minute after the lock was taken, less the moments before the dialog showed (its program
    // starts first, slowly on a loaded machine), give or take the last try's 3 seconds.
    EXPECT_GT(waited.count(), 45.0);
    EXPECT_LT(waited.count(), 70.0);
    EXPECT_GT(last_seen_open, 40.0);

    // Read before anything else: the sign-out that got through marks a sign-out everywhere, and
    // this window's watch answers it by loading its page again, which calls the mint once more.
    EXPECT_TRUE(test_support::wait_for_keyring_dialog(test_support::DialogState::Closed, 10s))
        << "the keyring's dialog stayed open";
    // The page hears the outcome unless that new load came first, as it can on a slow build; the
    // shell's own line below says it either way.
    if (auto outcome = world.wait_for("call", "mint", 5s)) {
        EXPECT_FALSE(outcome->value("ok", false)) << outcome->dump();
        EXPECT_EQ(outcome->value("error", ""), "no-vault") << outcome->dump();
    }
    // The sign-out that got through marked a sign-out everywhere, which this window's watch
    // then answers like any other.
    const std::string watched
        = "[kavel-signin] signed out elsewhere: clearing this app's cookies and showing "
          "the sign-in wall\n";
    EXPECT_TRUE(shell->wait_for_standard_error(
        [&](const std::string& text) { return text.find(watched) != std::string::npos; }, 10s));
    EXPECT_EQ(signin_lines(shell->standard_error()),
        "[kavel-signin] start: own sign-in (no-record)\n"
        "[kavel-signin] mint: no-vault\n"
            + watched);
    EXPECT_FALSE(stored_record());
    expect_no_credential_in({ shell->standard_error(), standard_output(), through->out, through->err });
}

// The shared record stored into a Secret Service that has no default collection yet, as on a
// fresh desktop whose keyring was started without a login keyring: storing makes the keyring ask
// for the new keyring's password in a dialog of its own, on the test's display, where nobody
// answers it. However long the dialog stays open, the mint holds the device lock for a minute at
// most: then it gives up with "no-vault", the keyring's request is withdrawn (its dialog closes)
// and another program's sign-out gets through.

#include "tests/shared-signin/worker_fixture.h"
#include "tests/support/keyring_dialog.h"

#include <future>
#include <iostream>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(long long nanoseconds)
{
    return static_cast<double>(nanoseconds) / 1e9;
}

long long nanos(Clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

class KeyringDialog : public signin_test::WorkerTest { };

} // namespace

TEST_F(KeyringDialog, AnOpenDialogHoldsTheLockForAMinuteAtMost)
{
    const auto log = m_folder.path() / "holds.log";
    auto minter = worker({ "mint", standin().signin_state().issue_access_token("u1"), log.string() });
    auto minted = std::async(std::launch::async, [&] { return minter.wait(); });
    ASSERT_TRUE(test_support::wait_for_keyring_dialog(test_support::DialogState::Open, 60s))
        << "the keyring opened no dialog";
    ASSERT_TRUE(lock_file_exists());

    // Another program signs out, one try after another, until one gets through; without a bound
    // on the hold, none ever would, so the tries end after two and a half minutes.
    struct SignOut {
        std::string out;
        Clock::time_point end;
        bool dialog_open_after;
    };
    std::vector<SignOut> sign_outs;
    for (auto give_up = Clock::now() + 150s; Clock::now() < give_up;) {
        auto result = worker({ "sign-out" }).wait();
        sign_outs.push_back({ result.out, Clock::now(), test_support::keyring_dialog_open() });
        if (result.out != "busy\n")
            break;
    }
    // Where the dialog still holds the mint, its window is closed so that the test can end.
    if (minted.wait_for(10s) != std::future_status::ready)
        for (const auto& window : test_support::keyring_dialog_windows())
            test_support::run_process({ "xdotool", "windowkill", window });
    auto mint = minted.get();
    EXPECT_EQ(mint.out, "no-vault\n") << mint.err;

    auto holds = signin_test::holds_of(signin_test::read_attempts(log));
    ASSERT_EQ(holds.size(), 1u) << "the mint's hold was not seen";
    const auto hold = holds.front();
    auto through = std::ranges::find_if(sign_outs, [](const SignOut& s) { return s.out != "busy\n"; });
    auto open_since = [&](const SignOut& s) { return seconds(nanos(s.end) - hold.start); };
    double last_seen_open = 0;
    for (const auto& s : sign_outs)
        if (s.dialog_open_after)
            last_seen_open = std::max(last_seen_open, open_since(s));
    std::cout << "the mint held the lock for " << seconds(hold.end - hold.start)
              << " s; the dialog was seen open " << last_seen_open
              << " s after the hold began; another program's sign-out "
              << (through != sign_outs.end()
                         ? "got through " + std::to_string(open_since(*through)) + " s after the hold began"
                         : "was still busy " + std::to_string(open_since(sign_outs.back()))
                             + " s after it began")
              << "\n";

    ASSERT_TRUE(through != sign_outs.end()) << "no sign-out got through while the dialog was open";
    EXPECT_EQ(through->out, "none\n") << "the mint stored nothing";
    // The hold ends by its bound of a minute: not before, since honest work takes up to about 40
    // seconds, and well before its file, no longer renewed, would go stale 20 seconds later.
    EXPECT_GT(seconds(hold.end - hold.start), 59.0);
    EXPECT_LT(seconds(hold.end - hold.start), 70.0);
    // The dialog stayed open until then: nothing but the bound ended the hold.
    EXPECT_GT(last_seen_open, 50.0);
    EXPECT_TRUE(test_support::wait_for_keyring_dialog(test_support::DialogState::Closed, 10s))
        << "the keyring's dialog stayed open";
    EXPECT_FALSE(lock_file_exists());
    EXPECT_FALSE(lookup());
}

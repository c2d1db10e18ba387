// Several programs working on the shared record at once, as the maker's programs do: each is a
// process of its own that takes the device lock like any of them would.

#include "platform/vault/vault.h"
#include "tests/shared-signin/lock_files.h"
#include "tests/shared-signin/worker_fixture.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace {

using signin_test::Attempt;

class Contention : public signin_test::WorkerTest { };

} // namespace

TEST_F(Contention, RecordIsNeverHalfWritten)
{
    // A reader without the lock, as the state query is, watches the record the whole time.
    std::atomic<bool> stop = false;
    std::atomic<int> reads = 0;
    std::vector<std::string> torn;
    std::thread reader([&] {
        while (!stop) {
            auto entry = platform::open_vault_entry(m_service, "shared");
            if (!entry)
                continue;
            auto text = (*entry)->read_secret();
            ++reads;
            if (text && *text) {
                auto record = shared_signin::parse_shared_record(**text);
                if (!record || shared_signin::shared_record_json(*record) != **text)
                    torn.push_back(**text);
            }
        }
    });

    const std::set<std::string> mint_words { "done", "busy" };
    const std::set<std::string> sign_out_words { "removed", "none", "busy" };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<test_support::ChildProcess> minters, signers;
        for (int i = 0; i < 4; ++i)
            minters.push_back(
                worker({ "mint", standin().signin_state().issue_access_token("user-" + std::to_string(i)) }));
        for (int i = 0; i < 2; ++i)
            signers.push_back(worker({ "sign-out" }));
        for (auto& process : minters) {
            auto result = process.wait();
            EXPECT_EQ(result.exit_code, 0);
            EXPECT_TRUE(mint_words.contains(result.out.substr(0, result.out.find('\n'))))
                << result.out << result.err;
        }
        for (auto& process : signers) {
            auto result = process.wait();
            EXPECT_EQ(result.exit_code, 0);
            EXPECT_TRUE(sign_out_words.contains(result.out.substr(0, result.out.find('\n'))))
                << result.out << result.err;
        }
        EXPECT_FALSE(lock_file_exists());
    }
    stop = true;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_TRUE(torn.empty()) << torn.front();
    // Whatever came last, what is left is whole: a valid record or none.
    auto last = shared_signin::read_shared_record(signin());
    ASSERT_TRUE(last);
}

TEST_F(Contention, WaiterGivesUpWhileHeldAndTakesOverAStaleLock)
{
    ASSERT_TRUE(signin().mint(standin().signin_state().issue_access_token("u1")));
    auto holder = worker({ "hold-lock", "60000" });
    ASSERT_TRUE(wait_for_lock_file(30s)); // a limit for a loaded machine, not a timing

    auto start = std::chrono::steady_clock::now();
    auto gave_up = worker({ "sign-out" }).wait();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(gave_up.out, "busy\n");

    // The holder dies without releasing; its file stays behind, still fresh, so a waiter gives
    // up again. Once its last-write time is more than 20 seconds old, the next one takes over.
    {
        auto killed = std::move(holder);
    }
    ASSERT_TRUE(lock_file_exists());
    auto age = [&](std::chrono::seconds seconds) {
        std::filesystem::last_write_time(
            m_state / "device.lock", std::filesystem::file_time_type::clock::now() - seconds);
    };
    age(10s);
    EXPECT_EQ(worker({ "sign-out" }).wait().out, "busy\n");
    age(21s);
    auto took_over = worker({ "sign-out" }).wait();
    EXPECT_EQ(took_over.out, "removed\n");
    EXPECT_FALSE(lock_file_exists());
    EXPECT_FALSE(lookup());
}

namespace {

testing::AssertionResult never_overlapping(const std::vector<Attempt>& holds)
{
    for (std::size_t i = 1; i < holds.size(); ++i)
        if (holds[i].start < holds[i - 1].end)
            return testing::AssertionFailure()
                << "hold " << i << " began " << (holds[i - 1].end - holds[i].start) / 1'000'000
                << " ms before the one before it ended";
    return testing::AssertionSuccess();
}

} // namespace

// The platform answers each call slowly, though within the client's limits, so that the mint
// holds the lock for about 24 seconds, past the 20 seconds after which a lock file that is not
// renewed counts as left behind. Meanwhile waiters in several programs try for the lock one after
// another: none may get it while the mint holds it, also once its file would be stale, and once
// the mint is done the next one does.
TEST_F(Contention, AHolderPastTheStaleAgeKeepsTheLock)
{
    standin().set_fault("ticket", "slow-good");
    standin().set_fault("client-session", "slow-good");
    const auto log = m_folder.path() / "holds.log";
    auto minter = worker({ "mint", standin().signin_state().issue_access_token("u1"), log.string() });
    // A limit for a loaded machine, not a timing: the mint's program makes the file at once.
    ASSERT_TRUE(wait_for_lock_file(30s));
    auto minted = std::async(std::launch::async, [&] { return minter.wait(); });

    // Short tries, so that whole ones fall past the stale age and before the mint's end however
    // slowly the programs start.
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            while (minted.wait_for(0s) != std::future_status::ready)
                worker({ "hold-lock", "50", log.string(), "300" }).wait();
        });
    for (auto& waiter : waiters)
        waiter.join();
    auto mint = minted.get();
    EXPECT_EQ(mint.out, "done\n") << mint.err;
    auto after = worker({ "hold-lock", "50", log.string() }).wait();
    EXPECT_EQ(after.out, "held\nreleased\n");

    auto attempts = signin_test::read_attempts(log);
    auto holds = signin_test::holds_of(attempts);
    EXPECT_TRUE(never_overlapping(holds));
    ASSERT_FALSE(holds.empty());
    const Attempt mint_hold = holds.front();
    EXPECT_GT(std::chrono::nanoseconds(mint_hold.end - mint_hold.start), 20s)
        << "the mint was not slow enough";
    const long long stale = std::chrono::nanoseconds(20s).count();
    auto past_the_stale_age = std::ranges::count_if(attempts, [&](const Attempt& a) {
        return a.kind == "busy" && a.start > mint_hold.start + stale && a.end < mint_hold.end;
    });
    EXPECT_GE(past_the_stale_age, 1) << "no waiter tried while the mint's file would have been stale";
    EXPECT_FALSE(lock_file_exists());
    EXPECT_TRUE(lookup());
}

// A holder that does not give up at its deadline (this one only sleeps) stops renewing its file
// there, so that the file goes stale 20 seconds after its last renewal and the next waiter takes
// the lock over: no holder keeps the maker's other programs out for good. Until then it keeps it.
TEST_F(Contention, AHolderPastItsDeadlineLosesTheLock)
{
    auto holder = worker({ "hold-lock", "150000" });
    ASSERT_TRUE(wait_for_lock_file(30s)); // a limit for a loaded machine, not a timing
    const auto began = std::chrono::steady_clock::now();
    std::optional<std::chrono::duration<double>> through;
    while (!through && std::chrono::steady_clock::now() - began < 120s) {
        auto waiter = worker({ "hold-lock", "0" }).wait();
        if (waiter.out == "held\nreleased\n")
            through = std::chrono::steady_clock::now() - began;
        else
            EXPECT_EQ(waiter.out, "busy\n") << waiter.err;
    }
    ASSERT_TRUE(through) << "a waiter was still busy two minutes after the hold began";
    std::cout << "a waiter took the lock over " << through->count() << " s after the hold began\n";
    // The last renewal comes between 55 and 60 seconds after the hold began; the file is stale
    // 20 seconds later, and the waiter that finds it so takes at most its 3 seconds. (The hold is
    // seen to begin a little after it did.)
    EXPECT_GT(through->count(), 70.0);
    EXPECT_LT(through->count(), 90.0);
}

// Several waiters meet one lock file left behind: exactly one takes it over, however the
// removals of the others fall (each removal of the lock file is slowed down to let them meet).
// The winner holds it until the others have given up, however late a loaded machine starts them.
TEST_F(Contention, WaitersRacingForAStaleLockTakeItOneAtATime)
{
    const auto log = m_folder.path() / "holds.log";
    auto environment = program_environment();
    environment["LD_PRELOAD"] = KAVEL_SLOW_UNLINK;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        signin_test::plant_lock_file(m_state, 21s);
        const auto release = m_folder.path() / ("release-" + std::to_string(round));
        std::vector<std::future<test_support::ProcessResult>> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.push_back(std::async(std::launch::async,
                [process = test_support::ChildProcess::start(
                     { test_support::build_folder() + "/kavel-signin-worker", "hold-lock-until",
                         release.string(), log.string(), "300" },
                     environment)]() mutable { return process.wait(); }));
        // The winner lets go once two have ended; should two win, the limit lets them go too.
        auto ended = [&] {
            return std::ranges::count_if(
                waiters, [](auto& w) { return w.wait_for(0s) == std::future_status::ready; });
        };
        for (auto limit = std::chrono::steady_clock::now() + 60s;
             ended() < 2 && std::chrono::steady_clock::now() < limit;)
            std::this_thread::sleep_for(10ms);
        std::ofstream(release).flush();
        std::map<std::string, int> outcomes;
        for (auto& waiter : waiters) {
            auto result = waiter.get();
            EXPECT_EQ(result.exit_code, 0) << result.err;
            ++outcomes[result.out];
        }
        EXPECT_EQ(outcomes["held\nreleased\n"], 1);
        EXPECT_EQ(outcomes["busy\n"], 2);
        EXPECT_FALSE(lock_file_exists());
    }
    EXPECT_TRUE(never_overlapping(signin_test::holds_of(signin_test::read_attempts(log))));
}

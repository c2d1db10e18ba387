// Several programs working on the shared record at once, as the maker's programs do: each is a
// process of its own that takes the device lock like any of them would.

#include "platform/vault/vault.h"
#include "tests/signin/lock_files.h"
#include "tests/signin/vault_fixture.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <thread>

using namespace std::chrono_literals;

namespace {

class Contention : public signin_test::VaultTest {
protected:
    test_support::ChildProcess worker(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command { test_support::build_folder() + "/kavel-signin-worker" };
        command.insert(command.end(), arguments.begin(), arguments.end());
        return test_support::ChildProcess::start(command, program_environment());
    }

    bool wait_for_lock_file(std::chrono::milliseconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!lock_file_exists())
            if (std::chrono::steady_clock::now() > end)
                return false;
            else
                std::this_thread::sleep_for(5ms);
        return true;
    }
};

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
    ASSERT_TRUE(wait_for_lock_file(5s));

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

struct Hold {
    long long start = 0, end = 0;
};

// The holds logged by the workers, in the order they began.
std::vector<Hold> read_holds(const std::filesystem::path& log)
{
    std::vector<Hold> holds;
    std::ifstream in(log);
    for (Hold hold; in >> hold.start >> hold.end;)
        holds.push_back(hold);
    std::ranges::sort(holds, {}, &Hold::start);
    return holds;
}

testing::AssertionResult never_overlapping(const std::vector<Hold>& holds)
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
// renewed counts as left behind. Meanwhile one waiter after another tries for the lock: none may
// get it while the mint holds it, and once the mint is done the next one does.
TEST_F(Contention, AHolderPastTheStaleAgeKeepsTheLock)
{
    standin().set_fault("ticket", "slow-good");
    standin().set_fault("client-session", "slow-good");
    const auto log = m_folder.path() / "holds.log";
    auto minter = worker({ "mint", standin().signin_state().issue_access_token("u1"), log.string() });
    ASSERT_TRUE(wait_for_lock_file(5s));
    auto minted = std::async(std::launch::async, [&] { return minter.wait(); });

    std::map<std::string, int> outcomes;
    while (minted.wait_for(0s) != std::future_status::ready) {
        auto waiter = worker({ "hold-lock", "50", log.string() }).wait();
        ++outcomes[waiter.out];
    }
    auto mint = minted.get();
    EXPECT_EQ(mint.out, "done\n") << mint.err;
    auto after = worker({ "hold-lock", "50", log.string() }).wait();
    EXPECT_EQ(after.out, "held\nreleased\n");

    auto holds = read_holds(log);
    EXPECT_TRUE(never_overlapping(holds));
    ASSERT_FALSE(holds.empty());
    EXPECT_GT(std::chrono::nanoseconds(holds.front().end - holds.front().start), 20s)
        << "the mint was not slow enough";
    EXPECT_GE(outcomes["busy\n"], 6);
    EXPECT_FALSE(lock_file_exists());
    EXPECT_TRUE(lookup());
}

// Several waiters meet one lock file left behind: exactly one takes it over, however the
// removals of the others fall (each removal of the lock file is slowed down to let them meet).
// The winner holds it past the others' wait, so they give up.
TEST_F(Contention, WaitersRacingForAStaleLockTakeItOneAtATime)
{
    const auto log = m_folder.path() / "holds.log";
    auto environment = program_environment();
    environment["LD_PRELOAD"] = KAVEL_SLOW_UNLINK;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        signin_test::plant_lock_file(m_state, 21s);
        std::vector<test_support::ChildProcess> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.push_back(
                test_support::ChildProcess::start({ test_support::build_folder() + "/kavel-signin-worker",
                                                      "hold-lock", "700", log.string(), "300" },
                    environment));
        std::map<std::string, int> outcomes;
        for (auto& waiter : waiters) {
            auto result = waiter.wait();
            EXPECT_EQ(result.exit_code, 0) << result.err;
            ++outcomes[result.out];
        }
        EXPECT_EQ(outcomes["held\nreleased\n"], 1);
        EXPECT_EQ(outcomes["busy\n"], 2);
        EXPECT_FALSE(lock_file_exists());
    }
    EXPECT_TRUE(never_overlapping(read_holds(log)));
}

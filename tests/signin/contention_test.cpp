// Several programs working on the shared record at once, as the maker's programs do: each is a
// process of its own that takes the device lock like any of them would.

#include "platform/vault/vault.h"
#include "tests/signin/lock_files.h"
#include "tests/signin/vault_fixture.h"

#include <atomic>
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
            minters.push_back(worker({ "mint", standin().signin_state().issue_access_token("user-" + std::to_string(i)) }));
        for (int i = 0; i < 2; ++i)
            signers.push_back(worker({ "sign-out" }));
        for (auto& process : minters) {
            auto result = process.wait();
            EXPECT_EQ(result.exit_code, 0);
            EXPECT_TRUE(mint_words.contains(result.out.substr(0, result.out.find('\n')))) << result.out << result.err;
        }
        for (auto& process : signers) {
            auto result = process.wait();
            EXPECT_EQ(result.exit_code, 0);
            EXPECT_TRUE(sign_out_words.contains(result.out.substr(0, result.out.find('\n')))) << result.out << result.err;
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
    { auto killed = std::move(holder); }
    ASSERT_TRUE(lock_file_exists());
    auto age = [&](std::chrono::seconds seconds) {
        std::filesystem::last_write_time(m_state / "device.lock", std::filesystem::file_time_type::clock::now() - seconds);
    };
    age(10s);
    EXPECT_EQ(worker({ "sign-out" }).wait().out, "busy\n");
    age(21s);
    auto took_over = worker({ "sign-out" }).wait();
    EXPECT_EQ(took_over.out, "removed\n");
    EXPECT_FALSE(lock_file_exists());
    EXPECT_FALSE(lookup());
}

#pragma once

// Tests where other programs work on the shared record beside the test: each runs
// kavel-signin-worker, a process of its own that takes the device lock as any of the maker's
// programs would, and may log the times it held the lock or tried for it in vain.

#include "tests/shared-signin/vault_fixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace signin_test {

class WorkerTest : public VaultTest {
protected:
    test_support::ChildProcess worker(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> command { test_support::build_folder() + "/kavel-signin-worker" };
        command.insert(command.end(), arguments.begin(), arguments.end());
        return test_support::ChildProcess::start(command, program_environment());
    }

    bool wait_for_lock_file(std::chrono::milliseconds limit) const
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!lock_file_exists())
            if (std::chrono::steady_clock::now() > end)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    }
};

// One line of a worker's log: a time that lies inside a hold of the lock ("held"), or one in
// which every attempt for the lock failed ("busy"). Nanoseconds on the system-wide monotonic
// clock, the test's std::chrono::steady_clock.
struct Attempt {
    std::string kind;
    long long start = 0, end = 0;
};

// The attempts logged by the workers, in the order they began.
inline std::vector<Attempt> read_attempts(const std::filesystem::path& log)
{
    std::vector<Attempt> attempts;
    std::ifstream in(log);
    for (Attempt attempt; in >> attempt.kind >> attempt.start >> attempt.end;)
        attempts.push_back(attempt);
    std::ranges::sort(attempts, {}, &Attempt::start);
    return attempts;
}

inline std::vector<Attempt> holds_of(const std::vector<Attempt>& attempts)
{
    std::vector<Attempt> holds;
    std::ranges::copy_if(
        attempts, std::back_inserter(holds), [](const Attempt& a) { return a.kind == "held"; });
    return holds;
}

} // namespace signin_test

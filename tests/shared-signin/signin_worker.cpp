// Runs one shared sign-in operation with the test build's settings and prints its outcome word:
//   kavel-signin-worker mint <access token> [<hold log>] | adopt <ticket> | sign-out
//                     | hold-lock <millis> [<hold log> [<wait millis>]]
//                     | hold-lock-until <release file> [<hold log> [<wait millis>]]
// For the tests where several programs work on the shared record at once. hold-lock keeps the
// lock for the given time, hold-lock-until until the release file exists.
//
// With a hold log, each attempt appends one line "<kind> <start> <end>" (nanoseconds on the
// system-wide monotonic clock) to it. "held" gives a time that lies wholly inside a hold of the
// lock: a mint's, whatever its outcome, or a lock hold's that succeeded. "busy" gives the time a
// lock hold tried for the lock in vain: every attempt it made lies inside it.

#include "platform/system/process_id.h"
#include "shared-signin/src/session/shared_signin.h"
#include "shared-signin/src/store/device_lock.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

long long monotonic_nanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void log_attempt(const std::string& log, std::string_view kind, long long start, long long end)
{
    if (!log.empty())
        std::ofstream(log, std::ios::app) << kind << ' ' << start << ' ' << end << '\n';
}

struct Span {
    long long start = 0, end = 0;
};

// Watches from a thread of its own while a library operation takes and gives back the lock out
// of sight: the time from the first to the last look at which the lock file named this process
// as its holder. The first look is stamped after it read the file, the last one before, so the
// time lies inside the hold, however the threads of this and other programs are scheduled.
class OwnHoldWatch {
public:
    explicit OwnHoldWatch(std::filesystem::path lock_file)
        : m_thread([this, lock_file = std::move(lock_file)](std::stop_token stop) { watch(stop, lock_file); })
    {
    }

    std::optional<Span> stop()
    {
        m_thread.request_stop();
        m_thread.join();
        return m_seen;
    }

private:
    void watch(std::stop_token stop, const std::filesystem::path& lock_file)
    {
        const std::string own = std::to_string(platform::current_process_id()) + "\n";
        while (!stop.stop_requested()) {
            long long before = monotonic_nanos();
            std::ostringstream content;
            content << std::ifstream(lock_file).rdbuf();
            long long after = monotonic_nanos();
            if (content.str() == own) {
                if (!m_seen)
                    m_seen = Span { after, after };
                m_seen->end = before;
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    std::optional<Span> m_seen;
    std::jthread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    std::string operation = argc > 1 ? argv[1] : "";
    std::string argument = argc > 2 ? argv[2] : "";
    std::string log = argc > 3 ? argv[3] : "";
    auto signin = shared_signin::make_shared_signin();
    std::string outcome;
    if (operation == "mint" || operation == "adopt") {
        OwnHoldWatch watch(signin.state_dir / "device.lock");
        auto done = operation == "mint" ? signin.mint(argument) : signin.adopt(argument);
        auto hold = watch.stop();
        if (hold)
            log_attempt(log, "held", hold->start, hold->end);
        outcome = done ? "done" : std::string(done.error().word());
    } else if (operation == "sign-out") {
        auto done = shared_signin::sign_out_everywhere(signin);
        outcome = done ? (*done ? "removed" : "none") : std::string(done.error().word());
    } else if (operation == "hold-lock" || operation == "hold-lock-until") {
        auto wait = argc > 4 ? std::chrono::milliseconds(std::stol(argv[4])) : signin.lock_wait;
        long long tried = monotonic_nanos();
        auto lock = shared_signin::acquire_device_lock(signin.state_dir, wait);
        if (!lock) {
            log_attempt(log, "busy", tried, monotonic_nanos());
            outcome = "busy";
        } else {
            long long start = monotonic_nanos();
            std::printf("held\n");
            std::fflush(stdout);
            if (operation == "hold-lock")
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argument)));
            else
                while (!std::filesystem::exists(argument))
                    std::this_thread::sleep_for(10ms);
            long long end = monotonic_nanos();
            shared_signin::release_device_lock(*lock);
            log_attempt(log, "held", start, end);
            outcome = "released";
        }
    } else {
        std::fprintf(stderr, "unknown operation\n");
        return 64;
    }
    std::printf("%s\n", outcome.c_str());
    return 0;
}

// Runs one shared sign-in operation with the test build's settings and prints its outcome word:
//   kavel-signin-worker mint <access token> [<hold log>] | adopt <ticket> | sign-out
//                     | hold-lock <millis> [<hold log> [<wait millis>]]
// For the tests where several programs work on the shared record at once. With a hold log, a
// mint or lock hold that succeeded appends one line "<start> <end>" (nanoseconds on the
// system-wide monotonic clock) to it: for hold-lock the time it held the lock, for a mint a time
// that covers it.

#include "shared-signin/src/net/device_lock.h"
#include "shared-signin/src/net/shared_signin.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

long long monotonic_nanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void log_hold(const std::string& log, long long start, long long end)
{
    if (!log.empty())
        std::ofstream(log, std::ios::app) << start << ' ' << end << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    std::string operation = argc > 1 ? argv[1] : "";
    std::string argument = argc > 2 ? argv[2] : "";
    std::string log = argc > 3 ? argv[3] : "";
    auto signin = shared_signin::make_shared_signin();
    std::string outcome;
    if (operation == "mint" || operation == "adopt") {
        long long start = monotonic_nanos();
        auto done = operation == "mint" ? signin.mint(argument) : signin.adopt(argument);
        if (done)
            log_hold(log, start, monotonic_nanos());
        outcome = done ? "done" : std::string(done.error().word());
    } else if (operation == "sign-out") {
        auto done = shared_signin::sign_out_everywhere(signin);
        outcome = done ? (*done ? "removed" : "none") : std::string(done.error().word());
    } else if (operation == "hold-lock") {
        auto wait = argc > 4 ? std::chrono::milliseconds(std::stol(argv[4])) : signin.lock_wait;
        auto lock = shared_signin::acquire_device_lock(signin.state_dir, wait);
        if (!lock)
            outcome = "busy";
        else {
            long long start = monotonic_nanos();
            std::printf("held\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argument)));
            long long end = monotonic_nanos();
            shared_signin::release_device_lock(*lock);
            log_hold(log, start, end);
            outcome = "released";
        }
    } else {
        std::fprintf(stderr, "unknown operation\n");
        return 64;
    }
    std::printf("%s\n", outcome.c_str());
    return 0;
}

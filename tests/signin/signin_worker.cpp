// Runs one shared sign-in operation with the test build's settings and prints its outcome word:
//   kavel-signin-worker mint <access token> | adopt <ticket> | sign-out | hold-lock <millis>
// For the tests where several programs work on the shared record at once.

#include "shared-signin/src/net/device_lock.h"
#include "shared-signin/src/net/shared_signin.h"

#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    std::string operation = argc > 1 ? argv[1] : "";
    std::string argument = argc > 2 ? argv[2] : "";
    auto signin = shared_signin::make_shared_signin();
    std::string outcome;
    if (operation == "mint" || operation == "adopt") {
        auto done = operation == "mint" ? signin.mint(argument) : signin.adopt(argument);
        outcome = done ? "done" : std::string(done.error().word());
    } else if (operation == "sign-out") {
        auto done = shared_signin::sign_out_everywhere(signin);
        outcome = done ? (*done ? "removed" : "none") : std::string(done.error().word());
    } else if (operation == "hold-lock") {
        auto lock = shared_signin::acquire_device_lock(signin.state_dir, signin.lock_wait);
        if (!lock)
            outcome = "busy";
        else {
            std::printf("held\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argument)));
            shared_signin::release_device_lock(*lock);
            outcome = "released";
        }
    } else {
        std::fprintf(stderr, "unknown operation\n");
        return 64;
    }
    std::printf("%s\n", outcome.c_str());
    return 0;
}

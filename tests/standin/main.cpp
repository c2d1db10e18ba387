// The stand-in as a program of its own, for trying the shell by hand against it:
//   kavel-standin [folder]
// prints the origin and the certificate file to trust, one per line, and serves until killed.

#include "tests/standin/standin.h"

#include <csignal>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1])
                                            : std::filesystem::temp_directory_path() / "kavel-standin";
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the server's threads exist, so that only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto standin = standin::Standin::start(folder);
    if (!standin) {
        std::fprintf(stderr, "kavel-standin: could not start\n");
        return 1;
    }
    std::printf("%s\n%s\n", standin->origin().c_str(), standin->ca_file().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    return 0;
}

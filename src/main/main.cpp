/*
 * Offers the arguments to run_signin_modes first; the version line prints only when that returns
 * nullopt.
 */
#include "src/main/signin_modes.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string_view> arguments(argv, argv + argc);
    if (auto code = shell::run_signin_modes(arguments))
        return *code;
    std::printf("Kavel-worldloom 1.1.0\n");
    return 0;
}

#include "src/shell/signin_modes.h"

#include "shared-signin/src/session/shared_signin.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace shell {

namespace {

constexpr std::string_view state_flag = "--kavel-signin-state";
constexpr std::string_view signout_flag = "--kavel-signout";

// A missing or closed stream drops the line; the exit code stays what it is.
void write_line(std::FILE* stream, const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

int run_state_query()
{
    auto signin = shared_signin::make_shared_signin();
    auto record = shared_signin::read_shared_record(signin);
    bool signed_in = record && record->has_value();
    write_line(stdout, std::string("shared sign-in: ") + (signed_in ? "signed in" : "signed out") + "\n");
    return 0;
}

int run_sign_out()
{
    auto signin = shared_signin::make_shared_signin();
    auto outcome = shared_signin::sign_out_everywhere(signin);
    if (!outcome) {
        write_line(stderr, "shared sign-in: sign-out failed (" + std::string(outcome.error().word()) + ")\n");
        return 2;
    }
    write_line(stdout,
        std::string("shared sign-in: signed out (") + (*outcome ? "record removed" : "no record") + ")\n");
    return 0;
}

} // namespace

std::optional<int> run_signin_modes(std::span<const std::string_view> arguments)
{
    bool sign_out = std::ranges::find(arguments, signout_flag) != arguments.end();
    if (std::ranges::find(arguments, state_flag) != arguments.end())
        return run_state_query();
    if (sign_out)
        return run_sign_out();
    return std::nullopt;
}

} // namespace shell

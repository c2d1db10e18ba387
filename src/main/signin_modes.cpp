/*
 * Claims no command line: nullopt tells main to carry on.
 */
#include "src/main/signin_modes.h"

namespace shell {

std::optional<int> run_signin_modes(std::span<const std::string_view>)
{
    return std::nullopt;
}

} // namespace shell

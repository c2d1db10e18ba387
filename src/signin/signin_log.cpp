/*
 * Builds the whole line first, so that a single write carries it, then flushes.
 */
#include "src/signin/signin_log.h"

#include <cstdio>
#include <string>

namespace shell {

void signin_log(std::string_view message)
{
    std::string line = "[kavel-signin] ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace shell

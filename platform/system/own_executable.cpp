#include "platform/system/own_executable.h"

#include "platform/glib/owned.h"

namespace platform {

std::expected<std::string, std::string> own_executable_path()
{
    GError* raw_error = nullptr;
    GCharPtr program(g_file_read_link("/proc/self/exe", &raw_error));
    GErrorPtr error(raw_error);
    if (!program)
        return std::unexpected(std::string(error->message));
    return std::string(program.get());
}

} // namespace platform

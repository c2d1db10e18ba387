#include "platform/process/child_start.h"

namespace platform {

std::expected<ChildHandle, std::string> start_child(
    const std::vector<std::string>& argv, GSubprocessFlags flags)
{
    std::vector<const char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        arguments.push_back(argument.c_str());
    arguments.push_back(nullptr);

    GError* raw_error = nullptr;
    ChildHandle child(g_subprocess_newv(arguments.data(), flags, &raw_error));
    GErrorPtr error(raw_error);
    if (!child)
        return std::unexpected(std::string(error->message));
    return child;
}

} // namespace platform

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

    GError* error = nullptr;
    ChildHandle child(g_subprocess_newv(arguments.data(), flags, &error));
    if (!child) {
        std::string text = error->message;
        g_error_free(error);
        return std::unexpected(std::move(text));
    }
    return child;
}

} // namespace platform

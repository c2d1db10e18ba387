#include "platform/process/child_wait.h"

#include "platform/process/child_start.h"

namespace platform {

std::expected<ChildEnd, std::string> run_child_to_end(
    const std::vector<std::string>& argv, GSubprocessFlags flags)
{
    auto child = start_child(argv, flags);
    if (!child)
        return std::unexpected(std::move(child.error()));
    GError* error = nullptr;
    if (!g_subprocess_wait(child->get(), nullptr, &error)) {
        std::string text = error->message;
        g_error_free(error);
        return std::unexpected(std::move(text));
    }
    if (!g_subprocess_get_if_exited(child->get()))
        return ChildEnd {};
    return ChildEnd { g_subprocess_get_exit_status(child->get()) };
}

} // namespace platform

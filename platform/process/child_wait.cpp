#include "platform/process/child_wait.h"

#include "platform/expected/try.h"
#include "platform/process/child_start.h"

namespace platform {

std::expected<ChildEnd, std::string> run_child_to_end(
    const std::vector<std::string>& argv, GSubprocessFlags flags)
{
    auto child = TRY(start_child(argv, flags));
    GError* raw_error = nullptr;
    bool waited = g_subprocess_wait(child.get(), nullptr, &raw_error);
    GErrorPtr error(raw_error);
    if (!waited)
        return std::unexpected(std::string(error->message));
    if (!g_subprocess_get_if_exited(child.get()))
        return ChildEnd {};
    return ChildEnd { g_subprocess_get_exit_status(child.get()) };
}

} // namespace platform

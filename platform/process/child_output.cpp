#include "platform/process/child_output.h"

#include "platform/expected/try.h"
#include "platform/glib/owned.h"
#include "platform/process/child_start.h"

namespace platform {

std::expected<std::string, std::string> run_for_output(const std::vector<std::string>& argv)
{
    // A standard input pipe that gets no bytes and is then closed gives the child an empty input.
    auto child = TRY(start_child(argv,
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE
            | G_SUBPROCESS_FLAGS_STDERR_PIPE)));

    GBytesPtr no_input(g_bytes_new(nullptr, 0));
    GBytes* raw_out = nullptr;
    GBytes* raw_err = nullptr;
    GError* raw_error = nullptr;
    gboolean done
        = g_subprocess_communicate(child.get(), no_input.get(), nullptr, &raw_out, &raw_err, &raw_error);
    GBytesPtr out(raw_out);
    GBytesPtr err(raw_err);
    GErrorPtr error(raw_error);
    if (!done)
        return std::unexpected(std::string(error->message));

    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(out.get(), &size));
    return std::string(data ? data : "", size);
}

} // namespace platform

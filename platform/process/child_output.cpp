#include "platform/process/child_output.h"

#include "platform/process/child_start.h"

#include <memory>

namespace platform {

namespace {

struct BytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

} // namespace

std::expected<std::string, std::string> run_for_output(const std::vector<std::string>& argv)
{
    // A standard input pipe that gets no bytes and is then closed gives the child an empty input.
    auto child = start_child(argv,
        GSubprocessFlags(
            G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE));
    if (!child)
        return std::unexpected(std::move(child.error()));

    std::unique_ptr<GBytes, BytesUnref> no_input(g_bytes_new(nullptr, 0));
    GBytes* raw_out = nullptr;
    GBytes* raw_err = nullptr;
    GError* raw_error = nullptr;
    gboolean done
        = g_subprocess_communicate(child->get(), no_input.get(), nullptr, &raw_out, &raw_err, &raw_error);
    std::unique_ptr<GBytes, BytesUnref> out(raw_out);
    std::unique_ptr<GBytes, BytesUnref> err(raw_err);
    std::unique_ptr<GError, ErrorFree> error(raw_error);
    if (!done)
        return std::unexpected(std::string(error->message));

    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(out.get(), &size));
    return std::string(data ? data : "", size);
}

} // namespace platform

/*
 * Runs a program to its end with empty input and returns the bytes of its standard output. Its
 * error output is collected but dropped, and a non-zero exit code still counts as success.
 */
#include "src/main/child_output.h"

#include "src/main/glib_ptr.h"

namespace shell {

std::expected<std::string, std::string> run_for_output(const std::vector<std::string>& argv)
{
    std::vector<const char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        arguments.push_back(argument.c_str());
    // GLib finds the end of the list by this null; the pointers borrow from `argv`.
    arguments.push_back(nullptr);

    GError* raw_error = nullptr;
    // A standard input pipe that gets no bytes and is then closed gives the child an empty input.
    GObjectPtr<GSubprocess> child(g_subprocess_newv(arguments.data(),
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE
            | G_SUBPROCESS_FLAGS_STDERR_PIPE),
        &raw_error));
    GErrorPtr error(raw_error);
    if (!child)
        return std::unexpected(std::string(error->message));

    GBytesPtr no_input(g_bytes_new(nullptr, 0));
    GBytes* raw_out = nullptr;
    GBytes* raw_err = nullptr;
    // Reads both pipes together until the child ends, so a full error pipe cannot stall it.
    // `raw_error` is still null after the successful start.
    gboolean done
        = g_subprocess_communicate(child.get(), no_input.get(), nullptr, &raw_out, &raw_err, &raw_error);
    GBytesPtr out(raw_out);
    GBytesPtr err(raw_err);
    error.reset(raw_error);
    if (!done)
        return std::unexpected(std::string(error->message));

    // For empty output the data pointer may be null, hence the fallback to "".
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(out.get(), &size));
    return std::string(data ? data : "", size);
}

} // namespace shell

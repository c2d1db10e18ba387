#include "src/main/child_program.h"

#include <gio/gio.h>

#include <memory>

namespace shell {

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ChildPtr = std::unique_ptr<GSubprocess, ObjectUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

std::expected<ChildPtr, std::string> spawn(const std::vector<std::string>& argv, ChildOutput output)
{
    std::vector<const char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        arguments.push_back(argument.c_str());
    arguments.push_back(nullptr);

    auto flags = output == ChildOutput::Discard
        ? GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE)
        : G_SUBPROCESS_FLAGS_NONE;
    GError* raw_error = nullptr;
    ChildPtr child(g_subprocess_newv(arguments.data(), flags, &raw_error));
    ErrorPtr error(raw_error);
    if (!child)
        return std::unexpected(std::string(error->message));
    return child;
}

} // namespace

std::expected<ChildEnd, std::string> run_program(const std::vector<std::string>& argv, ChildOutput output)
{
    auto child = spawn(argv, output);
    if (!child)
        return std::unexpected(child.error());
    GError* raw_error = nullptr;
    // The synchronous wait iterates a private context of its own, so the caller's event loop
    // handles nothing meanwhile.
    gboolean waited = g_subprocess_wait(child->get(), nullptr, &raw_error);
    ErrorPtr error(raw_error);
    if (!waited)
        return std::unexpected(std::string(error->message));
    if (!g_subprocess_get_if_exited(child->get()))
        return ChildEnd {};
    return ChildEnd { g_subprocess_get_exit_status(child->get()) };
}

std::expected<void, std::string> start_program(const std::vector<std::string>& argv, ChildOutput output)
{
    // Dropping the handle does not leave a zombie behind: GLib watches every child it starts
    // and reaps it when it ends.
    auto child = spawn(argv, output);
    if (!child)
        return std::unexpected(child.error());
    return {};
}

} // namespace shell

#include "src/windows/window_commands.h"

#include "framework/command_args.h"
#include "src/commands/command_failure.h"
#include "src/commands/command_task.h"
#include "src/windows/window_size.h"

#include <array>
#include <utility>

namespace shell {

namespace {

constexpr std::array<std::pair<std::string_view, WindowOp>, 7> op_words { {
    { "size", WindowOp::Size },
    { "close", WindowOp::Close },
    { "front", WindowOp::Front },
    { "framed", WindowOp::Framed },
    { "frameless", WindowOp::Frameless },
    { "maximize", WindowOp::Maximize },
    { "fullscreen", WindowOp::Fullscreen },
} };

void window_ctl_task(framework::CommandCall& call)
{
    auto window = value_or_reject(call, framework::calling_window(call));
    if (!window)
        return;
    // Every argument is read before the op is judged, so a bad `width` fails a "close" too.
    auto op = value_or_reject(call, framework::read_string(call, "op"));
    if (!op)
        return;
    auto size = read_requested_size(call);
    if (!size)
        return;
    auto kind = window_op_named(*op);
    if (!kind) {
        call.reply.reject("kavel_window_ctl: unknown op");
        return;
    }
    answer(call, apply_window_op(*window, *kind, clamped_size(*size, resized_window_range)));
}

} // namespace

std::optional<WindowOp> window_op_named(std::string_view word)
{
    for (const auto& [name, op] : op_words) {
        if (name == word)
            return op;
    }
    return std::nullopt;
}

framework::WindowResult apply_window_op(framework::Window& window, WindowOp op, framework::Size size)
{
    switch (op) {
    case WindowOp::Size: {
        // A maximised or full-screen window would keep its screen-sized area and ignore the new
        // size, so both are left first. Their failures, and the centring's, do not fail the call.
        (void)window.set_fullscreen(false);
        (void)window.unmaximize();
        auto resized = window.set_inner_size(size);
        if (!resized)
            return resized;
        (void)window.center();
        return {};
    }
    case WindowOp::Close:
        return window.close();
    case WindowOp::Front:
        (void)window.show();
        return window.set_focus();
    case WindowOp::Framed:
        return window.set_decorations(true);
    case WindowOp::Frameless:
        return window.set_decorations(false);
    case WindowOp::Maximize:
        return window.maximize();
    case WindowOp::Fullscreen:
        return window.set_fullscreen(true);
    }
    return {};
}

void kavel_window_ctl(framework::CommandCall& call)
{
    spawn_command_task(call, window_ctl_task);
}

} // namespace shell

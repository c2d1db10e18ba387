#pragma once

// kavel_window_ctl: lets a panel page change its own window (size, frame, maximised, full
// screen, front, closed).

#include "framework/command_call.h"
#include "framework/window.h"

#include <optional>
#include <string_view>

namespace shell {

enum class WindowOp { Size, Close, Front, Framed, Frameless, Maximize, Fullscreen };

// Any thread. The operation named exactly `word` (case matters), or nullopt.
std::optional<WindowOp> window_op_named(std::string_view word);

// Any thread but the main thread (every step waits for the main thread). Applies `op` to
// `window`; `size` is used by WindowOp::Size only. Only the step that carries the operation
// reports a failure; the steps that prepare or follow it are best effort.
framework::WindowResult apply_window_op(framework::Window& window, WindowOp op, framework::Size size);

// Main thread. Starts the command as a task, which reads `op`, `width` and `height`, acts on the
// calling window and answers null, "kavel_window_ctl: unknown op", or the failing step's text.
void kavel_window_ctl(framework::CommandCall& call);

} // namespace shell

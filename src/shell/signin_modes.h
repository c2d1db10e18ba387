#pragma once

// The one-shot command-line modes (`--kavel-signin-state`, `--kavel-signout`): start-up asks
// them first, before it touches the environment or the framework.

#include <optional>
#include <span>
#include <string_view>

namespace shell {

// Main thread, before anything else of start-up. When a mode ran, its line has been written
// and the exit code is returned; the caller ends the process with it. Otherwise nullopt.
std::optional<int> run_signin_modes(std::span<const std::string_view> arguments);

} // namespace shell

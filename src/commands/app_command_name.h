#pragma once

// The names of the shell's own native commands, and the allocation-free match of a page's
// command name against them.

#include <optional>
#include <string_view>

namespace shell {

enum class AppCommand {
    TtsAvailable,
    TtsSpeak,
    TtsStop,
    GateOpen,
    GateShow,
    AppReady,
    WindowCtl,
    OpenWindow,
    OpenAppWindow,
    UpdateBegin,
    UpdateChunk,
    UpdateInstall,
    SigninState,
    SigninMint,
    SigninShare,
    SigninForget,
    SigninForgetHere,
};

// Any thread. The command whose name equals `name` byte for byte (case included, nothing
// trimmed), or nullopt. Never allocates.
std::optional<AppCommand> match_app_command(std::string_view name) noexcept;

// Any thread. The command's name as pages send it.
std::string_view app_command_name(AppCommand command) noexcept;

} // namespace shell

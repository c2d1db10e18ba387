#include "src/commands/app_command_name.h"

#include <array>
#include <utility>

namespace shell {

namespace {

struct NamedCommand {
    std::string_view name;
    AppCommand command;
};

// In the order of AppCommand, so that a command's name is found by its value.
constexpr std::array<NamedCommand, 17> commands { {
    { "tts_available", AppCommand::TtsAvailable },
    { "tts_speak", AppCommand::TtsSpeak },
    { "tts_stop", AppCommand::TtsStop },
    { "kavel_gate_open", AppCommand::GateOpen },
    { "kavel_gate_show", AppCommand::GateShow },
    { "kavel_app_ready", AppCommand::AppReady },
    { "kavel_window_ctl", AppCommand::WindowCtl },
    { "kavel_open_window", AppCommand::OpenWindow },
    { "kavel_open_app_window", AppCommand::OpenAppWindow },
    { "kavel_update_begin", AppCommand::UpdateBegin },
    { "kavel_update_chunk", AppCommand::UpdateChunk },
    { "kavel_update_install", AppCommand::UpdateInstall },
    { "kavel_signin_state", AppCommand::SigninState },
    { "kavel_signin_mint", AppCommand::SigninMint },
    { "kavel_signin_share", AppCommand::SigninShare },
    { "kavel_signin_forget", AppCommand::SigninForget },
    { "kavel_signin_forget_here", AppCommand::SigninForgetHere },
} };

constexpr bool table_follows_enum_order()
{
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (std::to_underlying(commands[i].command) != static_cast<int>(i))
            return false;
    return true;
}
static_assert(table_follows_enum_order());

constexpr std::string_view name_of(AppCommand command)
{
    return commands[std::to_underlying(command)].name;
}

// The first pick is by length, so a name of any other length costs one switch and no byte
// comparison; each length leaves one to four candidates.
template <std::size_t N>
constexpr std::optional<AppCommand> one_of(std::string_view name, const AppCommand (&candidates)[N])
{
    for (AppCommand candidate : candidates)
        if (name == name_of(candidate))
            return candidate;
    return std::nullopt;
}

} // namespace

std::optional<AppCommand> match_app_command(std::string_view name) noexcept
{
    using enum AppCommand;
    switch (name.size()) {
    case 8:
        return one_of(name, { TtsStop });
    case 9:
        return one_of(name, { TtsSpeak });
    case 13:
        return one_of(name, { TtsAvailable });
    case 15:
        return one_of(name, { GateOpen, GateShow, AppReady });
    case 16:
        return one_of(name, { WindowCtl });
    case 17:
        return one_of(name, { OpenWindow, SigninMint });
    case 18:
        return one_of(name, { UpdateBegin, UpdateChunk, SigninState, SigninShare });
    case 19:
        return one_of(name, { SigninForget });
    case 20:
        return one_of(name, { UpdateInstall });
    case 21:
        return one_of(name, { OpenAppWindow });
    case 24:
        return one_of(name, { SigninForgetHere });
    default:
        return std::nullopt;
    }
}

std::string_view app_command_name(AppCommand command) noexcept
{
    return name_of(command);
}

} // namespace shell

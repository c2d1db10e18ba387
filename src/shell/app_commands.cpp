#include "src/shell/app_commands.h"

#include "src/shell/app_ready_command.h"
#include "src/signin/gate_commands.h"
#include "src/signin/signin_commands.h"
#include "src/speech/speech_commands.h"
#include "src/update/update_commands.h"
#include "src/windows/other_instances.h"
#include "src/windows/panel_window.h"
#include "src/windows/window_commands.h"

#include <algorithm>
#include <cstddef>

namespace shell {

namespace {

constexpr AppCommand commands[] = {
    { "tts_available", tts_available },
    { "tts_speak", tts_speak },
    { "tts_stop", tts_stop },
    { "kavel_gate_open", kavel_gate_open },
    { "kavel_gate_show", kavel_gate_show },
    { "kavel_app_ready", kavel_app_ready },
    { "kavel_window_ctl", kavel_window_ctl },
    { "kavel_open_window", kavel_open_window },
    { "kavel_open_app_window", kavel_open_app_window },
    { "kavel_update_begin", kavel_update_begin },
    { "kavel_update_chunk", kavel_update_chunk },
    { "kavel_update_install", kavel_update_install },
    { "kavel_signin_state", kavel_signin_state },
    { "kavel_signin_mint", kavel_signin_mint },
    { "kavel_signin_share", kavel_signin_share },
    { "kavel_signin_forget", kavel_signin_forget },
    { "kavel_signin_forget_here", kavel_signin_forget_here },
};

// An empty name, or a name given twice, would leave a row that no page call reaches; the build
// refuses both. (Whether each body is set is no constant expression under the sanitizers, so
// the tests check that.)
constexpr bool every_name_is_given_once()
{
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        if (commands[i].name.empty())
            return false;
        for (std::size_t j = i + 1; j < std::size(commands); ++j)
            if (commands[i].name == commands[j].name)
                return false;
    }
    return true;
}
static_assert(every_name_is_given_once());

} // namespace

std::span<const AppCommand> app_commands() noexcept
{
    return commands;
}

const AppCommand* find_app_command(std::string_view name) noexcept
{
    // Names of another length are declined by the size comparison alone, before any byte.
    auto found = std::ranges::find(commands, name, &AppCommand::name);
    return found == std::end(commands) ? nullptr : found;
}

} // namespace shell

#include "src/shell/command_dispatcher.h"

#include "src/commands/app_command_name.h"
#include "src/shell/app_ready_command.h"
#include "src/signin/gate_commands.h"
#include "src/signin/signin_commands.h"
#include "src/speech/speech_commands.h"
#include "src/update/update_commands.h"
#include "src/windows/other_instances.h"
#include "src/windows/panel_window.h"
#include "src/windows/window_commands.h"

#include <exception>

namespace shell {

bool dispatch_app_command(framework::CommandCall& call) noexcept
{
    auto command = match_app_command(call.name);
    if (!command)
        return false;
    try {
        switch (*command) {
        case AppCommand::TtsAvailable:
            tts_available(call);
            return true;
        case AppCommand::TtsSpeak:
            tts_speak(call);
            return true;
        case AppCommand::TtsStop:
            tts_stop(call);
            return true;
        case AppCommand::GateOpen:
            kavel_gate_open(call);
            return true;
        case AppCommand::GateShow:
            kavel_gate_show(call);
            return true;
        case AppCommand::AppReady:
            kavel_app_ready(call);
            return true;
        case AppCommand::WindowCtl:
            kavel_window_ctl(call);
            return true;
        case AppCommand::OpenWindow:
            kavel_open_window(call);
            return true;
        case AppCommand::OpenAppWindow:
            kavel_open_app_window(call);
            return true;
        case AppCommand::UpdateBegin:
            kavel_update_begin(call);
            return true;
        case AppCommand::UpdateChunk:
            kavel_update_chunk(call);
            return true;
        case AppCommand::UpdateInstall:
            kavel_update_install(call);
            return true;
        case AppCommand::SigninState:
            kavel_signin_state(call);
            return true;
        case AppCommand::SigninMint:
            kavel_signin_mint(call);
            return true;
        case AppCommand::SigninShare:
            kavel_signin_share(call);
            return true;
        case AppCommand::SigninForget:
            kavel_signin_forget(call);
            return true;
        case AppCommand::SigninForgetHere:
            kavel_signin_forget_here(call);
            return true;
        default:
            // A name added to the table without a body is handed back like an unknown name,
            // so the page hears "not found" rather than a silence.
            return false;
        }
    } catch (const std::exception& error) {
        // No exception may cross into the framework's IPC code; the page hears the reason.
        call.reply.reject(error.what());
        return true;
    }
}

} // namespace shell

/*
 * Checks the mapping between command names and command values in both directions, then that
 * strings close to a real name are refused.
 */
#include "src/commands/app_command_name.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using shell::AppCommand;

// The order matters: each index must equal the numeric value of its command, so "tts_stop" at
// index 2 must match the command with value 2. A name added here has to stand at its command's
// position.
constexpr std::string_view all_names[] = {
    "tts_available",
    "tts_speak",
    "tts_stop",
    "kavel_gate_open",
    "kavel_gate_show",
    "kavel_app_ready",
    "kavel_window_ctl",
    "kavel_open_window",
    "kavel_open_app_window",
    "kavel_update_begin",
    "kavel_update_chunk",
    "kavel_update_install",
    "kavel_signin_state",
    "kavel_signin_mint",
    "kavel_signin_share",
    "kavel_signin_forget",
    "kavel_signin_forget_here",
};

TEST(AppCommandName, EveryNameMatchesItsOwnCommandAndNoOther)
{
    for (std::size_t i = 0; i < std::size(all_names); ++i) {
        SCOPED_TRACE(std::string(all_names[i]));
        auto command = shell::match_app_command(all_names[i]);
        // Stops the test here on a failed match, since the next lines dereference the result.
        ASSERT_TRUE(command);
        EXPECT_EQ(static_cast<std::size_t>(*command), i);
        EXPECT_EQ(shell::app_command_name(*command), all_names[i]);
    }
}

TEST(AppCommandName, NearMissesAreNotCommands)
{
    // The explicit length 9 keeps the trailing NUL; without it the string would end after eight
    // characters and equal the real name.
    const std::string with_nul("tts_stop\0", 9);
    std::string_view misses[] = {
        "",
        "TTS_STOP",
        "Tts_stop",
        "tts_stop ",
        " tts_stop",
        "tts_sto",
        "tts_stopp",
        with_nul,
        "kavel_app_read",
        "kavel_app_readY",
        "kavel_gate_opem",
        "kavel_signin_forget_her",
        "kavel_signin_forget_here_",
        "veska_devtools",
        "veska_private_window",
        "veska_set_options",
        "plugin:window|is_maximized",
        "kavel_update_chunk\n",
    };
    for (std::string_view miss : misses) {
        SCOPED_TRACE(std::string(miss));
        EXPECT_FALSE(shell::match_app_command(miss));
    }
}

} // namespace

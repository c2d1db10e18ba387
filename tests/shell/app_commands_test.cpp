#include "config/build_access_rules.h"
#include "config/settings/build_settings.h"
#include "framework/access/access_check.h"
#include "src/shell/app_commands.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

const framework::access::AccessRules& rules()
{
    static const framework::access::AccessRules built = config::build_access_rules();
    return built;
}

// Granted to the same pages for the maker's sibling service, although this program answers none
// of them: the page hears "not found".
constexpr std::string_view granted_without_a_body[] = {
    "veska_devtools",
    "veska_private_window",
    "veska_set_options",
};

bool is_framework_command(std::string_view key)
{
    return key.starts_with("plugin:");
}

TEST(AppCommands, EveryNameFindsItsOwnRowAndItsBody)
{
    ASSERT_FALSE(shell::app_commands().empty());
    for (const shell::AppCommand& command : shell::app_commands()) {
        SCOPED_TRACE(std::string(command.name));
        EXPECT_NE(command.body, nullptr);
        EXPECT_EQ(shell::find_app_command(command.name), &command);
        // Found through a copy too: the name is compared, not where it is kept.
        EXPECT_EQ(shell::find_app_command(std::string(command.name)), &command);
    }
}

TEST(AppCommands, NearMissesAreNotCommands)
{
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
        EXPECT_EQ(shell::find_app_command(miss), nullptr);
    }
}

// A command of the table that the rules do not grant would be refused before it is reached.
TEST(AppCommands, EveryCommandIsGrantedToTheWindowsThatCallIt)
{
    const std::string panel_page = config::build_settings().web_origin + "/app/worldloom?standalone=1";
    const framework::access::CallOrigin local { framework::access::CallOrigin::Kind::Local, "" };
    const framework::access::CallOrigin remote { framework::access::CallOrigin::Kind::Remote, panel_page };
    struct {
        std::string_view window;
        framework::access::CallOrigin origin;
        bool granted;
    } callers[] = {
        // The main window on the application's own page and on the panel page.
        { "main", local, true },
        { "main", remote, true },
        // Panel windows that pages open under the granted label patterns.
        { "kavel-battle-7", remote, true },
        { "private-1", remote, true },
        // Any other panel window gets no command of the shell.
        { "kavel-game", remote, false },
    };
    for (const shell::AppCommand& command : shell::app_commands()) {
        for (const auto& caller : callers) {
            SCOPED_TRACE(std::string(command.name) + " from " + std::string(caller.window));
            auto access = framework::access::check_access(
                rules(), command.name, caller.window, caller.window, caller.origin);
            EXPECT_EQ(access.has_value(), caller.granted);
        }
    }
}

// An application command that the rules grant without a row here reaches no body, and the page
// hears "not found"; only the sibling service's three are meant to.
TEST(AppCommands, NoOtherApplicationCommandIsGranted)
{
    std::size_t granted = 0;
    for (const auto& [key, entries] : rules().allow_list) {
        if (is_framework_command(key))
            continue;
        ++granted;
        SCOPED_TRACE(key);
        bool without_body
            = std::ranges::find(granted_without_a_body, key) != std::end(granted_without_a_body);
        EXPECT_NE(shell::find_app_command(key) != nullptr, without_body);
    }
    EXPECT_EQ(granted, shell::app_commands().size() + std::size(granted_without_a_body));
}

} // namespace

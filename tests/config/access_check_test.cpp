#include "config/build_access_rules.h"
#include "framework/access/access_check.h"
#include "framework/access/framework_commands.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using framework::access::CallOrigin;

const framework::access::AccessRules& rules()
{
    static const framework::access::AccessRules built = config::build_access_rules();
    return built;
}

constexpr CallOrigin local { CallOrigin::Kind::Local, "" };

CallOrigin remote(std::string_view address)
{
    return { CallOrigin::Kind::Remote, address };
}

bool allowed(std::string_view command, std::string_view window, const CallOrigin& origin = local)
{
    return framework::access::check_access(rules(), command, window, window, origin).has_value();
}

TEST(AccessCheck, WindowLabels)
{
    struct {
        const char* label;
        bool granted;
    } cases[] = {
        { "main", true },
        { "Main", false },
        { "MAIN", false },
        { "main ", false },
        { "mainx", false },
        { "", false },
        { "kavel-battle-", true },
        { "kavel-battle-3", true },
        { "kavel-battle-*", true },
        { "Kavel-battle-3", false },
        { "kavel_battle-1", false },
        { "kavelbattle-1", false },
        { "kavel-battle", false },
        { "x-kavel-battle-1", false },
        { "private-", true },
        { "private-tab", true },
        { "private", false },
        { "private_x", false },
        { "kavel-game", false },
    };
    // Every listed command shares the same conditions, so one application and one framework
    // command stand for all of them, from the local origin and from the platform host.
    const char* commands[] = { "kavel_gate_open", "plugin:window|title" };
    for (const auto& c : cases) {
        for (const char* command : commands) {
            SCOPED_TRACE(std::string(c.label) + " / " + command);
            EXPECT_EQ(allowed(command, c.label), c.granted);
            EXPECT_EQ(allowed(command, c.label, remote("https://localhost:47443/app/worldloom")), c.granted);
        }
    }
}

// No entry names a web-view pattern, so a web view's label cannot open a window that its own
// label keeps shut.
TEST(AccessCheck, WebviewLabelGrantsNothing)
{
    EXPECT_FALSE(
        framework::access::check_access(rules(), "tts_speak", "kavel-game", "main", local).has_value());
    EXPECT_TRUE(
        framework::access::check_access(rules(), "tts_speak", "main", "kavel-game", local).has_value());
}

TEST(AccessCheck, CommandNames)
{
    struct {
        const char* command;
        bool granted;
    } cases[] = {
        { "tts_stop", true },
        { "TTS_STOP", false },
        { "Tts_stop", false },
        { "tts_stop ", false },
        { " tts_stop", false },
        { "tts_sto", false },
        { "veska_devtools", true },
        { "veska_private_window", true },
        { "veska_set_options", true },
        { "kavel_signin_forget_here", true },
        { "plugin:window|title", true },
        { "plugin:window|internal_toggle_maximize", true },
        { "plugin:webview|internal_toggle_devtools", true },
        { "plugin:tray|set_tooltip", true },
        { "plugin:window|set_size", false },
        { "plugin:window|close", false },
        { "plugin:window|Title", false },
        { "plugin:Window|title", false },
        { "window|title", false },
        { "title", false },
        { "plugin:window|title ", false },
        { "plugin:window|", false },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(allowed(c.command, "main"), c.granted);
    }
}

TEST(AccessCheck, FrameworkCommandsFollowTheirGrant)
{
    for (const framework::access::FrameworkService& service : framework::access::framework_services()) {
        for (const framework::access::FrameworkCommand& command : service.commands) {
            std::string key = "plugin:" + std::string(service.name) + "|" + std::string(command.name);
            SCOPED_TRACE(key);
            EXPECT_EQ(allowed(key, "main"), command.grant == framework::access::CommandGrant::Granted);
        }
    }
}

TEST(AccessCheck, RefusalNamesTheCommandAsSent)
{
    struct {
        const char* command;
        const char* window;
        CallOrigin origin;
        const char* text;
    } cases[] = {
        { "plugin:window|set_size", "main", local, "Command plugin:window|set_size not allowed by ACL" },
        { "tts_stop ", "main", local, "Command tts_stop  not allowed by ACL" },
        { "TTS_STOP", "main", local, "Command TTS_STOP not allowed by ACL" },
        { "tts_stop", "kavel-game", local, "Command tts_stop not allowed by ACL" },
        { "tts_stop", "main", remote("http://localhost:47443"), "Command tts_stop not allowed by ACL" },
        { "tts_stop", "main", remote("null"), "Command tts_stop not allowed by ACL" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = framework::access::check_access(rules(), c.command, c.window, c.window, c.origin);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.text);
    }
}

// Which of the four entries (local, platform host, sibling host, any subdomain) grant the call.
// In the test variant all three remote origins carry the stand-in's port, and the platform host
// and the sibling host are the same host.
TEST(AccessCheck, OriginsOfTheTestVariant)
{
    struct {
        CallOrigin origin;
        std::size_t first;
        std::size_t count;
    } cases[] = {
        { local, 0, 1 },
        { remote("https://localhost:47443"), 1, 2 },
        { remote("https://localhost:47443/app/worldloom?standalone=1&sv=1.1.0.17"), 1, 2 },
        { remote("https://a.localhost:47443"), 3, 1 },
        { remote("https://a.b.localhost:47443/x"), 3, 1 },
        { remote("https://localhost"), 0, 0 },
        { remote("https://localhost:8443"), 0, 0 },
        { remote("https://a.localhost"), 0, 0 },
        { remote("http://localhost:47443"), 0, 0 },
        { remote(""), 0, 0 },
        { remote("null"), 0, 0 },
        { remote("localhost:47443"), 0, 0 },
    };
    const std::vector<framework::access::AccessEntry>& entries = rules().allow_list.at("kavel_signin_state");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.origin.address));
        auto result
            = framework::access::check_access(rules(), "kavel_signin_state", "main", "main", c.origin);
        if (c.count == 0) {
            EXPECT_FALSE(result.has_value());
            continue;
        }
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(result->data(), entries.data() + c.first);
        EXPECT_EQ(result->size(), c.count);
    }
}

} // namespace

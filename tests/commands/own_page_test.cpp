#include "platform/url/url.h"
#include "src/commands/own_page.h"
#include "src/commands/panel_address.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnPage, MainWindowOnAnHttpsPageOfThePanelOrigin)
{
    // The panel host and port of this build; the test variant takes them from its environment.
    const auto panel = platform::parse_url(shell::builtin_panel_address());
    const std::string host = panel->hostname();
    const std::string port = panel->port ? ":" + panel->port_text() : "";
    const std::string other_port = panel->port == 9 ? ":10" : ":9";
    const std::string upper = [&] {
        std::string text = host;
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }();
    struct {
        std::string label;
        std::string address;
        bool expected;
    } cases[] = {
        { "main", shell::builtin_panel_address(), true },
        { "main", "https://" + host + port + "/", true },
        { "main", "https://" + host + port + "/other/path?q=1#f", true },
        { "main", "https://user:secret@" + host + port + "/", true },
        { "main", "https://" + upper + port + "/app/x", true },
        // Another port is another origin, which the access rules do not grant either.
        { "main", "https://" + host + other_port + "/app/worldloom", false },
        { "main", "https://user:secret@" + host + other_port + "/", false },
        { "main", "http://" + host + port + "/app/worldloom", false },
        { "main", "wss://" + host + port + "/", false },
        { "main", "https://sub." + host + port + "/", false },
        { "main", "https://" + host + ".evil.test" + port + "/", false },
        { "main", "https://evil" + host + port + "/", false },
        { "main", "https://" + host + "." + port + "/", false },
        { "main", "https://127.0.0.2" + port + "/", false },
        { "main", "about:blank", false },
        { "main", "app://localhost/index.html", false },
        { "main", "", false },
        { "main", "not an address", false },
        { "Main", shell::builtin_panel_address(), false },
        { "main ", shell::builtin_panel_address(), false },
        { "kavel-game", shell::builtin_panel_address(), false },
        { "kavel-battle-1", shell::builtin_panel_address(), false },
        { "", shell::builtin_panel_address(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label + " " + c.address);
        EXPECT_EQ(shell::is_own_page_address(c.label, c.address), c.expected);
    }
}

} // namespace

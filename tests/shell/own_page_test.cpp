#include "platform/url/url.h"
#include "src/commands/own_page.h"
#include "src/commands/panel_address.h"

#include <gtest/gtest.h>

namespace {

TEST(OwnPage, MainWindowOnAnHttpsPageOfThePanelHost)
{
    // The panel host of this build; the test variant takes it from its environment.
    const std::string host = platform::parse_url(shell::builtin_panel_address())->hostname();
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
        { "main", "https://" + host + "/", true },
        { "main", "https://" + host + ":9/other/path?q=1#f", true },
        { "main", "https://user:secret@" + host + "/", true },
        { "main", "https://" + upper + "/app/x", true },
        { "main", "http://" + host + "/app/worldloom", false },
        { "main", "wss://" + host + "/", false },
        { "main", "https://sub." + host + "/", false },
        { "main", "https://" + host + ".evil.test/", false },
        { "main", "https://evil" + host + "/", false },
        { "main", "https://" + host + "./", false },
        { "main", "https://127.0.0.2/", false },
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

#include "src/commands/panel_address.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view builtin = "https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17";

TEST(PanelAddress, Builtin)
{
    EXPECT_EQ(shell::builtin_panel_address(), builtin);
}

TEST(PanelAddress, FirstArgument)
{
    struct {
        std::vector<std::string_view> arguments;
        std::string_view expected;
    } cases[] = {
        { {}, builtin },
        { { "https://kavel.ir/app/other?x=1&y=2#part" }, "https://kavel.ir/app/other?x=1&y=2#part" },
        // Kept in the parser's form, which is what the engine opens and every reader compares.
        { { "https://kavel.ir" }, "https://kavel.ir/" },
        { { "HTTPS://KAVEL.IR/App/Worldloom" }, "https://kavel.ir/App/Worldloom" },
        { { "  https://kavel.ir/app  " }, "https://kavel.ir/app" },
        { { "\thttps://kavel.ir/a\npp\r\n" }, "https://kavel.ir/app" },
        { { "https://kavel.ir/app/<b> x" }, "https://kavel.ir/app/%3Cb%3E%20x" },
        // The host is compared in its ASCII form, so full-width letters name the panel host too.
        { { "https://\uFF4B\uFF41\uFF56\uFF45\uFF4C.ir/app" }, "https://kavel.ir/app" },
        // The web origin's own port, however it is written, is no other port.
        { { "https://kavel.ir:443/app" }, "https://kavel.ir/app" },
        { { "https://kavel.ir:0443/app" }, "https://kavel.ir/app" },
        { { "https://kavel.ir:/app" }, "https://kavel.ir/app" },
        { { "https://kavel.ir:8443/app/worldloom" }, builtin },
        { { "https://kavel.ir:80/app/worldloom" }, builtin },
        // A user name or a password never reaches the platform and would sit in every page's
        // globals; an empty one is none.
        { { "https://someone@kavel.ir/app" }, builtin },
        { { "https://someone:secret@kavel.ir/app" }, builtin },
        { { "https://:secret@kavel.ir/app" }, builtin },
        { { "https://@kavel.ir/app" }, "https://kavel.ir/app" },
        { { "http://kavel.ir/app/worldloom" }, builtin },
        { { "wss://kavel.ir/app/worldloom" }, builtin },
        { { "https://evil.test/app/worldloom" }, builtin },
        { { "https://www.kavel.ir/app/worldloom" }, builtin },
        { { "https://veska.kavel.ir/" }, builtin },
        { { "https://kavel.ir.evil.test/" }, builtin },
        { { "https://kavel.ir@evil.test/" }, builtin },
        { { "kavel.ir/app/worldloom" }, builtin },
        { { "not an address" }, builtin },
        { { "" }, builtin },
        // Only the first argument counts, whatever follows it.
        { { "not an address", "https://kavel.ir/app/other" }, builtin },
        { { "https://kavel.ir/first", "https://kavel.ir/second" }, "https://kavel.ir/first" },
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> command_line { "/opt/kavel/kavel-worldloom" };
        command_line.insert(command_line.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : std::string(c.arguments.front()));
        EXPECT_EQ(shell::choose_panel_address(command_line), c.expected);
    }
}

TEST(PanelAddress, EmptyCommandLine)
{
    EXPECT_EQ(shell::choose_panel_address({}), builtin);
}

} // namespace

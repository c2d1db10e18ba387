#include "src/commands/panel_address.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view builtin = "https://localhost:47443/app/worldloom?standalone=1&sv=1.1.0.17";

TEST(PanelAddressVariant, FollowsTheWebOrigin)
{
    EXPECT_EQ(shell::builtin_panel_address(), builtin);

    struct {
        std::string_view argument;
        std::string_view expected;
    } cases[] = {
        { "https://localhost:47443/app/other", "https://localhost:47443/app/other" },
        { "  HTTPS://LOCALHOST:047443/App  ", "https://localhost:47443/App" },
        // Only the web origin's own port: the product's default port is another one here.
        { "https://localhost:9/app", builtin },
        { "https://localhost/app", builtin },
        { "https://localhost:443/app", builtin },
        { "https://reader:secret@localhost:47443/app", builtin },
        { "https://127.0.0.1:47443/app", builtin },
        { "https://a.localhost:47443/app", builtin },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.argument));
        std::vector<std::string_view> command_line { "kavel-worldloom-test", c.argument };
        EXPECT_EQ(shell::choose_panel_address(command_line), c.expected);
    }
}

} // namespace

// The shell program as the user starts it: its hidden main window reaches the screen once the
// sign-in wall in the page has decided, whichever way it decided.

#include "tests/support/shell_fixture.h"
#include "tests/support/x_windows.h"

namespace {

using GateStart = ShellFixture;

TEST_F(GateStart, ASignedInPageShowsTheWindow)
{
    auto shell = launch();
    EXPECT_EQ(first_page_globals(*shell)["href"], world.builtin_panel_address());
    EXPECT_TRUE(wait_for_viewable_window(shell->pid(), 30s)) << shell->standard_error();
    EXPECT_EQ(world.standin().requests_to("/api/entitlements/me").size(), 1u);
}

TEST_F(GateStart, TheSigninWallShowsTheWindow)
{
    world.standin().set_fault("entitlements", "");
    auto shell = launch();
    EXPECT_TRUE(wait_for_viewable_window(shell->pid(), 30s)) << shell->standard_error();
    EXPECT_EQ(world.standin().requests_to("/api/entitlements/me").size(), 1u);
    EXPECT_TRUE(world.standin().requests_to("/api/auth/login").empty());
}

} // namespace

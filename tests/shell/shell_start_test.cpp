// The shell program itself, started as the user would start it, against the local platform
// stand-in on a private X display: what its main window opens, what the page sees, and what the
// X server shows.

#include "tests/support/shell_fixture.h"
#include "tests/support/x_windows.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

using ShellStart = ShellFixture;

TEST_F(ShellStart, MainWindowIsHiddenAndItsPageSeesThePanelAddressAndBootLanguage)
{
    world.give_reg("\r\nHKEY_CURRENT_USER\\Software\\kavel\\Kavel-worldloom\r\n"
                   "    Installer Language    REG_SZ    1065\r\n\r\n");
    // The sign-in wall waits for the platform's answer, and so the window waits for the wall.
    world.standin().set_fault("entitlements", "hold");
    auto shell = launch();
    auto globals = first_page_globals(*shell);
    EXPECT_EQ(globals["href"], world.builtin_panel_address());
    EXPECT_EQ(globals["panel_url"], world.builtin_panel_address());
    EXPECT_EQ(globals["boot_lang"], "fa");
    EXPECT_EQ(globals["gate_title"], "Worldloom");
    EXPECT_EQ(globals["host_api"], "object");

    // One `reg` run, with exactly the four arguments, and both switches set for the children.
    EXPECT_EQ(world.reg_log(),
        "query\nHKCU\\Software\\kavel\\Kavel-worldloom\n/v\nInstaller Language\n"
        "WEBKIT_DISABLE_DMABUF_RENDERER=1\nWEBKIT_DISABLE_COMPOSITING_MODE=1\n");

    // The page is running, yet nothing of the window reaches the screen.
    for (const auto& window : x_windows_of_process(shell->pid()))
        EXPECT_FALSE(window.viewable) << "window " << window.id << " is mapped";
    EXPECT_FALSE(shell->wait_for_exit(0ms)) << shell->standard_error();
}

TEST_F(ShellStart, WithoutAnInstallerLanguageTheBootLanguageIsEmptyAndSwitchesSetBeforehandStay)
{
    world.give_reg("");
    auto shell = launch({}, { { "WEBKIT_DISABLE_DMABUF_RENDERER", "0" } });
    auto globals = first_page_globals(*shell);
    EXPECT_EQ(globals["boot_lang"], "");
    EXPECT_EQ(world.reg_log(),
        "query\nHKCU\\Software\\kavel\\Kavel-worldloom\n/v\nInstaller Language\n"
        "WEBKIT_DISABLE_DMABUF_RENDERER=0\nWEBKIT_DISABLE_COMPOSITING_MODE=1\n");
}

TEST_F(ShellStart, WithoutRegTheBootLanguageIsEmpty)
{
    auto shell = launch();
    EXPECT_EQ(first_page_globals(*shell)["boot_lang"], "");
}

TEST_F(ShellStart, AnArgumentThatIsNotUnicodeAbortsBeforeAnythingElse)
{
    world.give_reg("1065");
    auto shell = launch({ "https://kavel.localhost/\xff\xfe" });
    auto status = shell->wait_for_exit(30s);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGABRT);
    EXPECT_EQ(shell->standard_error(),
        "command-line argument is not valid Unicode: \"https://kavel.localhost/\\377\\376\"\n");
    EXPECT_EQ(world.reg_log(), "");
}

struct PanelArgumentCase {
    std::string name;
    std::function<std::vector<std::string>(const E2eWorld&)> arguments;
    // Empty: the built-in panel address.
    std::function<std::string(const E2eWorld&)> expected;
};

void PrintTo(const PanelArgumentCase& c, std::ostream* out)
{
    *out << c.name;
}

class PanelArgument : public ShellStart, public testing::WithParamInterface<PanelArgumentCase> { };

TEST_P(PanelArgument, FixesThePanelAddress)
{
    const auto& c = GetParam();
    auto shell = launch(c.arguments(world));
    std::string expected = c.expected ? c.expected(world) : world.builtin_panel_address();
    auto globals = first_page_globals(*shell);
    EXPECT_EQ(globals["panel_url"], expected);
    EXPECT_EQ(globals["href"], expected);
}

INSTANTIATE_TEST_SUITE_P(E2e, PanelArgument,
    testing::Values(PanelArgumentCase { "another_path_and_query",
                        [](const E2eWorld& w) {
                            return std::vector<std::string> { w.origin() + "/app/probe?x=1&y=%41" };
                        },
                        [](const E2eWorld& w) { return w.origin() + "/app/probe?x=1&y=%41"; } },
        // A host typed in capitals is the panel host, and the address is kept in the parser's form.
        PanelArgumentCase { "host_in_capitals",
            [](const E2eWorld& w) {
                return std::vector<std::string> { "https://KAVEL.LocalHost:" + w.port_text() + "/app/Probe" };
            },
            [](const E2eWorld& w) { return w.origin() + "/app/Probe"; } },
        // In the parser's form the window opens the page itself, not the built-in placeholder.
        PanelArgumentCase { "scheme_in_capitals_and_blanks",
            [](const E2eWorld& w) {
                return std::vector<std::string> { "  HTTPS://kavel.localhost:" + w.port_text()
                    + "/app/probe?x=1 \n" };
            },
            [](const E2eWorld& w) { return w.origin() + "/app/probe?x=1"; } },
        // The engine would drop the credentials, and the page would read them in its globals.
        PanelArgumentCase { "user_name_and_password",
            [](const E2eWorld& w) {
                return std::vector<std::string> { "https://reader:secret@kavel.localhost:" + w.port_text()
                    + "/app/probe" };
            },
            nullptr },
        // The access rules grant page calls to the web origin's own port only.
        PanelArgumentCase { "other_port",
            [](const E2eWorld& w) {
                int port = std::stoi(w.port_text());
                int other = port < 65535 ? port + 1 : port - 1;
                return std::vector<std::string> { "https://kavel.localhost:" + std::to_string(other)
                    + "/app/probe" };
            },
            nullptr },
        PanelArgumentCase { "plain_http",
            [](const E2eWorld& w) {
                return std::vector<std::string> { "http://" + std::string(E2eWorld::panel_host) + ":"
                    + w.port_text() + "/app/probe" };
            },
            nullptr },
        PanelArgumentCase { "subdomain",
            [](const E2eWorld& w) {
                return std::vector<std::string> { w.origin(E2eWorld::subdomain_host) + "/app/probe" };
            },
            nullptr },
        PanelArgumentCase { "lookalike",
            [](const E2eWorld& w) {
                return std::vector<std::string> { w.origin(E2eWorld::lookalike_suffix_host) + "/app/probe" };
            },
            nullptr },
        PanelArgumentCase { "only_the_first_argument_counts",
            [](const E2eWorld& w) {
                return std::vector<std::string> { "not an address", w.origin() + "/app/probe" };
            },
            nullptr }),
    [](const testing::TestParamInfo<PanelArgumentCase>& info) { return info.param.name; });

} // namespace

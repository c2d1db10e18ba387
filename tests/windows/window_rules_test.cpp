// The rules of the window commands as tables: labels of panel windows, sizes, op words, the
// panel-host check of both opening commands, and the start script of a panel window.

#include "platform/url/url.h"
#include "src/commands/panel_address.h"
#include "src/windows/bridge_and_guard_script.h"
#include "src/windows/panel_window.h"
#include "src/windows/window_commands.h"
#include "src/windows/window_label.h"
#include "src/windows/window_size.h"

#include <gtest/gtest.h>

namespace {

TEST(PanelWindowLabel, KeepsAsciiLettersDigitsUnderscoreAndHyphenUpTo48)
{
    const std::string sixty(60, 'q');
    struct {
        std::optional<std::string> requested;
        std::string expected;
    } cases[] = {
        { std::nullopt, "kavel-game" },
        { "", "kavel-game" },
        { "a/b c_1", "abc_1" },
        { "kavel-battle-2", "kavel-battle-2" },
        { "private-Room_9", "private-Room_9" },
        { sixty, std::string(48, 'q') },
        // The 48 are counted among the kept characters, not the given ones.
        { "/" + std::string(47, 'a') + "." + "bc", std::string(47, 'a') + "b" },
        // Persian letters, and letters of other scripts that look Latin, are dropped whole.
        { "کاول", "kavel-game" },
        { "\xd0\xb0"
          "dmin",
            "dmin" }, // Cyrillic a
        { "ma\xc4\xb1n", "man" }, // dotless i
        { "\xef\xbd\x8d"
          "ain",
            "ain" }, // full-width m
        { " \t\n/.:*?", "kavel-game" },
        { std::string("ma\0in", 5), "main" },
        { "kavel-battle-*", "kavel-battle-" },
        { "MAIN", "MAIN" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested.value_or("<absent>"));
        EXPECT_EQ(shell::panel_window_label(c.requested), c.expected);
    }
}

TEST(WindowSize, DefaultsAndClampsPerRange)
{
    struct {
        const shell::SizeRange* range;
        std::optional<double> width, height;
        framework::Size expected;
    } cases[] = {
        { &shell::resized_window_range, std::nullopt, std::nullopt, { 1280, 800 } },
        { &shell::resized_window_range, 100, 100, { 320, 240 } },
        { &shell::resized_window_range, 10000, 9000, { 7680, 4320 } },
        { &shell::resized_window_range, -5, 0, { 320, 240 } },
        { &shell::resized_window_range, 1000.5, std::nullopt, { 1000.5, 800 } },
        { &shell::resized_window_range, 320, 4320, { 320, 4320 } },
        { &shell::new_panel_window_range, std::nullopt, std::nullopt, { 1280, 800 } },
        { &shell::new_panel_window_range, 100, 100, { 480, 360 } },
        { &shell::new_panel_window_range, 479.9, 360.1, { 480, 360.1 } },
        { &shell::new_panel_window_range, 1e300, std::nullopt, { 7680, 800 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width.value_or(-1) << " x " << c.height.value_or(-1));
        EXPECT_EQ(shell::clamped_size({ c.width, c.height }, *c.range), c.expected);
    }
}

TEST(WindowOp, WordsMatchExactly)
{
    struct {
        std::string word;
        std::optional<shell::WindowOp> expected;
    } cases[] = {
        { "size", shell::WindowOp::Size },
        { "close", shell::WindowOp::Close },
        { "front", shell::WindowOp::Front },
        { "framed", shell::WindowOp::Framed },
        { "frameless", shell::WindowOp::Frameless },
        { "maximize", shell::WindowOp::Maximize },
        { "fullscreen", shell::WindowOp::Fullscreen },
        { "Size", std::nullopt },
        { "", std::nullopt },
        { "size ", std::nullopt },
        { "maximise", std::nullopt },
        { "frame", std::nullopt },
        { "minimize", std::nullopt },
        { std::string("close\0", 6), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(shell::window_op_named(c.word), c.expected);
    }
}

TEST(PanelOriginAddress, HttpsOnThePanelOriginOnly)
{
    auto panel = platform::parse_url(shell::builtin_panel_address());
    ASSERT_TRUE(panel);
    const std::string host = panel->hostname();
    const std::string port = panel->port ? ":" + panel->port_text() : "";
    const std::string other_port = panel->port == 8444 ? ":8445" : ":8444";
    std::string upper = host;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct {
        std::string address;
        bool window; // a page of a panel window
        bool instance; // the panel address of another instance
    } cases[] = {
        { shell::builtin_panel_address(), true, true },
        { "https://" + host + port + "/", true, true },
        { "HTTPS://" + upper + port + "/app/y?q#f", true, true },
        // An instance would not take credentials, so it would open the built-in panel instead.
        { "https://user:pw@" + host + port + "/app/z", true, false },
        { "https://user@" + host + port + "/app/z", true, false },
        { "https://:pw@" + host + port + "/app/z", true, false },
        { "https://" + host + other_port + "/app/x", false, false },
        { "https://user:pw@" + host + other_port + "/app/x", false, false },
        { "http://" + host + port + "/app/x", false, false },
        { "wss://" + host + port + "/app/x", false, false },
        { "https://www." + host + port + "/app/x", false, false },
        { "https://evil" + host + port + "/", false, false },
        { "https://" + host + ".evil.test" + port + "/", false, false },
        { "https://" + host + "." + port + "/", false, false },
        { "https://127.0.0.2" + port + "/", false, false },
        { "file:///app/x", false, false },
        { "javascript:alert(1)", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto address = platform::parse_url(c.address);
        ASSERT_TRUE(address);
        EXPECT_EQ(shell::is_panel_origin_address(*address, *panel), c.window);
        EXPECT_EQ(shell::is_instance_panel_address(*address, *panel), c.instance);
    }
}

TEST(PanelWindow, OptionsAndItsOneStartScript)
{
    const std::string href = "https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17";
    struct {
        shell::PanelWindowRequest request;
        std::string title;
        framework::Size size;
    } cases[] = {
        { { .label = "kavel-game", .address = "https://kavel.ir/app/a", .title = std::nullopt, .size = {} },
            "کاول", { 1280, 800 } },
        { { .label = "kavel-battle-1",
              .address = "https://kavel.ir/app/b",
              .title = "",
              .size = { 100, 100 } },
            "", { 480, 360 } },
        { { .label = "x",
              .address = "https://kavel.ir/app/c",
              .title = "Room",
              .size = { 9000, std::nullopt } },
            "Room", { 7680, 800 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.label);
        auto options = shell::panel_window_options(c.request, href);
        EXPECT_EQ(options.label, c.request.label);
        EXPECT_EQ(options.location.kind, framework::WindowLocation::Kind::External);
        EXPECT_EQ(options.location.address, c.request.address);
        EXPECT_EQ(options.title, c.title);
        EXPECT_EQ(options.inner_size, c.size);
        EXPECT_FALSE(options.min_inner_size);
        EXPECT_TRUE(options.visible && options.focus && options.decorations && options.resizable);
        EXPECT_FALSE(options.maximized || options.fullscreen || options.center);
        ASSERT_EQ(options.start_scripts.size(), 1u);
        // No boot language and no sign-in wall: the panel address, then bridge and guard.
        EXPECT_EQ(options.start_scripts[0],
            "window.__KV_PANEL_URL=\"" + href + "\";\n" + std::string(shell::bridge_and_guard_script()));
    }
    EXPECT_EQ(shell::panel_window_start_script("https://kavel.ir/\"};alert(1);//\n"),
        "window.__KV_PANEL_URL=\"https://kavel.ir/\\\"};alert(1);//\\n\";\n"
            + std::string(shell::bridge_and_guard_script()));
}

} // namespace

// kavel_open_window end to end: refused addresses, labels by the label rule, a label that names
// an open window, sizes and titles on the X server, the panel window's page globals, and a
// window under the default label whose pages may call no native command.

#include "tests/windows/windows_fixture.h"

namespace {

using PanelWindows = WindowsFixture;

nlohmann::json open_window(const std::string& tag, nlohmann::json args)
{
    return call(tag, "kavel_open_window", std::move(args));
}

TEST_F(PanelWindows, OpenedByTheLabelRuleWithTheirStartScript)
{
    // The sign-in wall waits for the platform, so no gate command shows the main window.
    world.standin().set_fault("entitlements", "hold");
    const std::string http = "http://" + std::string(E2eWorld::panel_host) + ":" + world.port_text();
    // Pages of a window under the default label reach no native command at all.
    nlohmann::json game_calls = nlohmann::json::array({
        call("game_tts", "tts_available", nlohmann::json::object()),
        call("game_ready", "kavel_app_ready", nlohmann::json::object()),
        call("game_ctl", "kavel_window_ctl", { { "op", "maximize" } }),
        call("game_open", "kavel_open_window", { { "url", world.builtin_panel_address() } }),
        call("game_instance", "kavel_open_app_window", { { "url", world.builtin_panel_address() } }),
    });
    nlohmann::json main_calls = nlohmann::json::array({
        // Refused before any window is looked at: the hidden main window stays hidden.
        open_window("http", { { "url", http + "/app/x" }, { "label", "main" } }),
        open_window("other_host",
            { { "url", world.origin(E2eWorld::lookalike_suffix_host) + "/app/x" }, { "label", "main" } }),
        // Another port of the panel host is another origin.
        open_window("other_port",
            { { "url", "https://" + std::string(E2eWorld::panel_host) + ":9/app/never-main" },
                { "label", "main" } }),
        open_window("subdomain", { { "url", world.origin(E2eWorld::subdomain_host) + "/app/x" } }),
        open_window("relative", { { "url", "/app/x" } }),
        open_window("no_address", { { "url", "not an address" } }),
        open_window("no_url", nlohmann::json::object()),
        open_window("bad_label", { { "url", world.builtin_panel_address() }, { "label", 5 } }),
        step("refused"),
        open_window("game", { { "url", probe("game", game_calls) } }),
        // Persian letters only: the default label again, so the open window comes to the front.
        open_window("game_again",
            { { "url", world.origin() + "/app/never-game" }, { "label", "کاول" }, { "width", 100 } }),
        open_window("abc",
            { { "url", probe("abc") }, { "label", "a/b c_1" }, { "title", "abc" }, { "width", 100 },
                { "height", 100 } }),
        open_window("abc_again",
            { { "url", world.origin() + "/app/never-abc" }, { "label", "abc_1" }, { "title", "x" } }),
        step("abc_front"),
        // The label names the main window.
        open_window("main", { { "url", world.origin() + "/app/never-main" }, { "label", "main" } }),
    });
    auto shell = launch({ probe("main", main_calls) });
    ASSERT_TRUE(shell);
    const int pid = shell->pid();

    struct {
        std::string tag;
        std::string error;
    } refused[] = {
        { "http", "kavel_open_window: foreign host refused" },
        { "other_host", "kavel_open_window: foreign host refused" },
        { "other_port", "kavel_open_window: foreign host refused" },
        { "subdomain", "kavel_open_window: foreign host refused" },
        { "relative", "kavel_open_window: bad address" },
        { "no_address", "kavel_open_window: bad address" },
        { "no_url",
            "invalid args `url` for command `kavel_open_window`: command kavel_open_window missing required "
            "key url" },
        { "bad_label",
            "invalid args `label` for command `kavel_open_window`: invalid type: integer `5`, expected a "
            "string" },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.tag);
        EXPECT_EQ(outcome(*shell, r.tag), r.error);
    }
    // A window that was never shown has no X window yet.
    auto main_window = x_window_titled(pid, "Worldloom");
    EXPECT_FALSE(main_window && main_window->viewable);
    release("refused");

    // Absent label, title and size: "kavel-game", the maker's name, 1280 by 800.
    EXPECT_EQ(outcome(*shell, "game"), nullptr);
    auto game
        = wait_for_x_window(pid, "کاول", [](const XWindowState& w) { return w.viewable && w.width == 1280; });
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->viewable);
    EXPECT_EQ(game->width, 1280);
    EXPECT_EQ(game->height, 800);
    auto game_globals = report_of(*shell, "globals", "game");
    EXPECT_EQ(game_globals["panel_url"], world.builtin_panel_address());
    EXPECT_EQ(game_globals["boot_lang"], nullptr);
    EXPECT_EQ(game_globals["gate_title"], nullptr);
    EXPECT_EQ(game_globals["desktop"], true);
    EXPECT_EQ(game_globals["bridge_installed"], true);
    auto game_guard = report_of(*shell, "guard", "game");
    EXPECT_EQ(game_guard["scope_guard"], true);
    EXPECT_EQ(game_guard["scope_target"], "function");
    struct {
        std::string tag, command;
    } game_refusals[] = {
        { "game_tts", "tts_available" },
        { "game_ready", "kavel_app_ready" },
        { "game_ctl", "kavel_window_ctl" },
        { "game_open", "kavel_open_window" },
        { "game_instance", "kavel_open_app_window" },
    };
    for (const auto& g : game_refusals)
        EXPECT_EQ(outcome(*shell, g.tag), "Command " + g.command + " not allowed by ACL");

    EXPECT_EQ(outcome(*shell, "game_again"), nullptr);
    // "a/b c_1" is the window abc_1: smallest size, its own title.
    EXPECT_EQ(outcome(*shell, "abc"), nullptr);
    auto abc
        = wait_for_x_window(pid, "abc", [](const XWindowState& w) { return w.viewable && w.width == 480; });
    ASSERT_TRUE(abc);
    EXPECT_EQ(abc->width, 480);
    EXPECT_EQ(abc->height, 360);
    EXPECT_EQ(report_of(*shell, "globals", "abc")["panel_url"], world.builtin_panel_address());
    EXPECT_EQ(outcome(*shell, "abc_again"), nullptr);
    auto abc_front = wait_for_x_window(pid, "abc", [](const XWindowState& w) { return w.focused; });
    EXPECT_TRUE(abc_front && abc_front->focused);
    release("abc_front");

    EXPECT_EQ(outcome(*shell, "main"), nullptr);
    auto shown = wait_for_x_window(pid, "Worldloom", [](const XWindowState& w) { return w.viewable; });
    EXPECT_TRUE(shown && shown->viewable);

    // A label of an open window builds nothing: none of those addresses was ever asked for,
    // and the open windows kept their titles.
    for (const char* page : { "/app/never-game", "/app/never-abc", "/app/never-main" })
        EXPECT_TRUE(world.standin().requests_to(page).empty()) << page;
    EXPECT_TRUE(x_window_titled(pid, "abc"));
    EXPECT_FALSE(x_window_titled(pid, "x"));
}

} // namespace

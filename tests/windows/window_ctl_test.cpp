// kavel_window_ctl from a page of a panel window and of the main window, with what the window
// manager made of each operation read from the X server between the page's steps.

#include "tests/windows/windows_fixture.h"

#include <cstdlib>

namespace {

using WindowCtl = WindowsFixture;

nlohmann::json ctl(const std::string& tag, nlohmann::json args)
{
    return call(tag, "kavel_window_ctl", std::move(args));
}

// The client area's centre lies at the work area's centre, give or take the frame around it
// (whose title bar alone moves the client down).
bool centred(const XWindowState& w)
{
    XScreenArea area = x_work_area();
    int twice_dx = std::abs(2 * w.x + w.width - (2 * area.x + area.width));
    int twice_dy = std::abs(2 * w.y + w.height - (2 * area.y + area.height));
    return twice_dx <= 2 * (w.frame_left + w.frame_right) + 2
        && twice_dy <= 2 * (w.frame_top + w.frame_bottom) + 2;
}

// A window that was never shown has no X window yet; one that was hidden is not viewable.
bool on_screen(int pid, const std::string& title)
{
    auto window = x_window_titled(pid, title);
    return window && window->viewable;
}

TEST_F(WindowCtl, EachOpChangesTheCallingWindowOnTheScreen)
{
    // The sign-in wall waits for the platform, so no gate command shows the main window.
    world.standin().set_fault("entitlements", "hold");
    const std::string title = "ctl window";
    nlohmann::json panel_calls = nlohmann::json::array({
        ctl("capital", { { "op", "Size" } }),
        ctl("empty", { { "op", "" } }),
        ctl("no_op", nlohmann::json::object()),
        // Every argument is read first: a bad width fails even a "close".
        ctl("close_bad_width", { { "op", "close" }, { "width", "x" } }),
        step("opened"),
        ctl("maximize", { { "op", "maximize" } }),
        step("maximized"),
        ctl("fullscreen", { { "op", "fullscreen" } }),
        step("fullscreen"),
        ctl("size_clamped", { { "op", "size" }, { "width", 100 }, { "height", 300 } }),
        step("sized"),
        ctl("maximize_again", { { "op", "maximize" } }),
        step("maximized_again"),
        ctl("size_default", { { "op", "size" }, { "width", nullptr } }),
        step("default_size"),
        ctl("frameless", { { "op", "frameless" } }),
        step("frameless"),
        ctl("framed", { { "op", "framed" } }),
        step("framed"),
        ctl("close", { { "op", "close" } }),
    });
    nlohmann::json main_calls = nlohmann::json::array({
        call("open", "kavel_open_window",
            { { "url", probe("ctl", panel_calls) }, { "label", "kavel-battle-ctl" }, { "title", title },
                { "width", 100 }, { "height", 100 } }),
        step("main_front"),
        ctl("front", { { "op", "front" } }),
        step("main_close"),
        ctl("main_close", { { "op", "close" } }),
    });
    auto shell = launch({ probe("main", main_calls) });
    ASSERT_TRUE(shell);
    const int pid = shell->pid();
    EXPECT_EQ(outcome(*shell, "open"), nullptr);

    const std::string unknown = "kavel_window_ctl: unknown op";
    EXPECT_EQ(outcome(*shell, "capital"), unknown);
    EXPECT_EQ(outcome(*shell, "empty"), unknown);
    EXPECT_EQ(outcome(*shell, "no_op"),
        "invalid args `op` for command `kavel_window_ctl`: command kavel_window_ctl missing required key op");
    EXPECT_TRUE(
        outcome(*shell, "close_bad_width")
            .get<std::string>()
            .starts_with("invalid args `width` for command `kavel_window_ctl`: invalid type: string \"x\""));

    // A new window of the smallest size a panel window may have, framed, in front.
    auto opened = wait_for_x_window(pid, title, [](const XWindowState& w) {
        return w.viewable && w.focused && w.framed() && w.width == 480 && w.height == 360;
    });
    ASSERT_TRUE(opened) << "no window titled " << title;
    EXPECT_TRUE(opened->viewable && opened->focused && opened->framed()) << opened->id;
    EXPECT_EQ(opened->width, 480);
    EXPECT_EQ(opened->height, 360);
    EXPECT_FALSE(opened->maximized || opened->fullscreen);
    release("opened");

    EXPECT_EQ(outcome(*shell, "maximize"), nullptr);
    auto maximized = wait_for_x_window(pid, title, [](const XWindowState& w) { return w.maximized; });
    EXPECT_TRUE(maximized && maximized->maximized);
    release("maximized");

    EXPECT_EQ(outcome(*shell, "fullscreen"), nullptr);
    XScreenArea area = x_work_area();
    auto fullscreen = wait_for_x_window(pid, title, [](const XWindowState& w) { return w.fullscreen; });
    ASSERT_TRUE(fullscreen && fullscreen->fullscreen);
    EXPECT_GE(fullscreen->width, area.width);
    release("fullscreen");

    // "size" leaves full screen and the maximised state first, clamps to 320 by 240 at least,
    // and centres the window.
    EXPECT_EQ(outcome(*shell, "size_clamped"), nullptr);
    auto sized = wait_for_x_window(pid, title, [](const XWindowState& w) {
        return !w.fullscreen && !w.maximized && w.width == 320 && w.height == 300 && centred(w);
    });
    ASSERT_TRUE(sized);
    EXPECT_FALSE(sized->fullscreen || sized->maximized);
    EXPECT_EQ(sized->width, 320);
    EXPECT_EQ(sized->height, 300);
    EXPECT_TRUE(centred(*sized)) << sized->x << "," << sized->y;
    release("sized");

    EXPECT_EQ(outcome(*shell, "maximize_again"), nullptr);
    auto maximized_again = wait_for_x_window(pid, title, [](const XWindowState& w) { return w.maximized; });
    EXPECT_TRUE(maximized_again && maximized_again->maximized);
    release("maximized_again");

    EXPECT_EQ(outcome(*shell, "size_default"), nullptr);
    auto restored = wait_for_x_window(pid, title, [](const XWindowState& w) {
        return !w.maximized && w.width == 1280 && w.height == 800 && centred(w);
    });
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->maximized);
    EXPECT_EQ(restored->width, 1280);
    EXPECT_EQ(restored->height, 800);
    EXPECT_TRUE(centred(*restored)) << restored->x << "," << restored->y;
    release("default_size");

    EXPECT_EQ(outcome(*shell, "frameless"), nullptr);
    auto frameless = wait_for_x_window(pid, title, [](const XWindowState& w) { return !w.framed(); });
    EXPECT_TRUE(frameless && !frameless->framed());
    release("frameless");

    EXPECT_EQ(outcome(*shell, "framed"), nullptr);
    auto framed = wait_for_x_window(pid, title, [](const XWindowState& w) { return w.framed(); });
    EXPECT_TRUE(framed && framed->framed());
    release("framed");

    // The page closes its own window; its answer goes with it.
    EXPECT_TRUE(wait_for_no_x_window(pid, title));

    // The hidden main window comes to the front, and closing it, the last window, ends the run.
    EXPECT_FALSE(on_screen(pid, "Worldloom"));
    release("main_front");
    EXPECT_EQ(outcome(*shell, "front"), nullptr);
    auto front
        = wait_for_x_window(pid, "Worldloom", [](const XWindowState& w) { return w.viewable && w.focused; });
    EXPECT_TRUE(front && front->viewable && front->focused);
    release("main_close");
    auto status = shell->wait_for_exit(30s);
    ASSERT_TRUE(status) << shell->standard_error();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
}

} // namespace

// The sign-out watch on the shell's real main window, in the test's own process: which window
// events run the check, what a new marker does to the page, and the end of the poller once the
// window is gone. Shared sign-in is off for the setup step, so that it starts no watch of its
// own and every check here is the test's.

#include "shared-signin/src/store/signed_out_marker.h"
#include "src/shell/shell_application.h"
#include "src/signin/signed_out_stamp.h"
#include "src/signin/signout_watch.h"
#include "tests/signin/captured_stderr.h"
#include "tests/support/e2e_world.h"
#include "tests/support/x_window_state.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(SignoutWatchInProcess, FocusRunsTheCheckAndTheWindowReloadsOnce)
{
    E2eWorld world;
    auto state_dir = world.root() / "signin-state";
    for (const auto& [name, value] : world.environment())
        setenv(name.c_str(), value.c_str(), 1);
    setenv("KAVEL_SIGNIN_DIR", state_dir.c_str(), 1);

    const std::string panel_address = world.origin() + "/app/home";
    auto application = shell::build_shell_application("Worldloom", panel_address);
    ASSERT_TRUE(application) << application.error();
    framework::AppHandle app = application->handle();

    // The n-th load of the page, counting every report from the first.
    auto home_loads = [&](int n) {
        int loads = 0;
        return world.wait_for_report(
            [&](const nlohmann::json& r) { return r.value("kind", "") == "globals" && ++loads == n; }, 30s);
    };
    // Whether the window manager has made the window titled `title` the active one.
    auto window_manager_activated = [](const std::string& title) {
        auto state = wait_for_x_window(
            getpid(), title, [](const XWindowState& w) { return w.viewable && w.focused; });
        return state && state->viewable && state->focused;
    };
    struct Seen {
        bool first_load = false;
        bool active_before = false;
        std::int64_t stamp_after_other_events = -1;
        bool other_active = false;
        bool active_again = false;
        bool reloaded = false;
        std::int64_t stamp_after_focus = -1;
        bool keeps_watching_on_an_equal_marker = false;
        bool keeps_watching_after_close = true;
        bool poller_ended = false;
    } seen;
    CapturedStderr captured;
    std::thread driver([&] {
        seen.first_load = home_loads(1).has_value();
        auto window = app.window("main");
        if (seen.first_load && window) {
            // The page's sign-in wall shows the window too, whenever its answer comes, and a
            // window that has the focus already gains none. So the window is brought to the
            // front here, before there is a marker to find, and every step below waits for the
            // window manager to report the focus where it was sent.
            (void)window->show();
            (void)window->set_focus();
            seen.active_before = window_manager_activated("Worldloom");

            shared_signin::write_signed_out_at(state_dir, 100);
            auto listener = shell::signout_focus_listener(*window, panel_address);
            using enum framework::WindowEventKind;
            for (auto kind : { Unfocused, Resized, Moved, CloseRequested, Destroyed })
                listener({ kind });
            seen.stamp_after_other_events = shell::LAST_SEEN_SIGNED_OUT_AT.load();

            // The listener as the setup step registers it; another window takes the focus, and
            // the main window gains it back for real.
            shell::register_signout_focus_listener(*window, panel_address);
            framework::WindowOptions options;
            options.label = "elsewhere";
            options.title = "Elsewhere";
            options.location = framework::WindowLocation::external("about:blank");
            auto other = app.create_window(options);
            if (other) {
                (void)other->set_focus();
                seen.other_active = window_manager_activated("Elsewhere");
            }
            (void)window->set_focus();
            seen.active_again = window_manager_activated("Worldloom");
            seen.reloaded = home_loads(2).has_value();
            seen.stamp_after_focus = shell::LAST_SEEN_SIGNED_OUT_AT.load();
            seen.keeps_watching_on_an_equal_marker
                = shell::check_signed_out_elsewhere(*window, panel_address);

            (void)window->close();
            auto poller = std::async(
                std::launch::async, [&] { shell::poll_for_signout_elsewhere(*window, panel_address); });
            // One wake-up after the close, the poller finds the web view gone and ends.
            seen.poller_ended = poller.wait_for(10s) == std::future_status::ready;
            seen.keeps_watching_after_close = shell::check_signed_out_elsewhere(*window, panel_address);
        }
        app.exit(seen.poller_ended ? 0 : 1);
    });
    auto code = application->run();
    driver.join();
    std::string written = captured.text();

    ASSERT_TRUE(code) << code.error();
    ASSERT_TRUE(seen.first_load);
    ASSERT_TRUE(seen.active_before);
    ASSERT_TRUE(seen.other_active);
    EXPECT_TRUE(seen.active_again);
    // Losing focus and every other event leave the stamp alone; with shared sign-in off at
    // launch, the start never set it.
    EXPECT_EQ(seen.stamp_after_other_events, 0);
    EXPECT_TRUE(seen.reloaded) << written;
    EXPECT_EQ(seen.stamp_after_focus, 100);
    EXPECT_TRUE(seen.keeps_watching_on_an_equal_marker);
    EXPECT_TRUE(seen.poller_ended);
    EXPECT_FALSE(seen.keeps_watching_after_close);

    std::size_t lines = 0;
    for (std::size_t at = 0; (at = written.find("[kavel-signin] ", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 2u) << written;
    EXPECT_NE(written.find("[kavel-signin] start: off\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[kavel-signin] signed out elsewhere: clearing this app's cookies and showing the "
                           "sign-in wall\n"),
        std::string::npos)
        << written;
    EXPECT_EQ(world.standin().requests_to("/app/home").size(), 2u);
}

} // namespace

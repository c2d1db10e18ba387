// The shell's application built in the test's own process, with the real framework, engine and
// X display: what the framework was asked to make of the main window, a native event reaching
// the page, and the end of the event loop when the last window closes. One application per
// process, so each test is a ctest entry of its own.

#include "src/shell/shell_application.h"
#include "tests/support/e2e_world.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(MainWindowInProcess, StateEventsAndEndOfTheLoop)
{
    E2eWorld world;
    world.give_reg("1065");
    // The window stays hidden while the sign-in wall waits for the platform's answer.
    world.standin().set_fault("entitlements", "hold");
    // The settings unit of the test variant reads these on first use.
    for (const auto& [name, value] : world.environment())
        setenv(name.c_str(), value.c_str(), 1);

    const std::string event = "kavel://probe-event";
    const std::string panel_address = world.origin() + "/app/inprocess?listen=" + query_value(event);
    auto application = shell::build_shell_application("Worldloom", panel_address);
    ASSERT_TRUE(application) << application.error();
    framework::AppHandle app = application->handle();

    struct Seen {
        std::optional<framework::WindowRequestedState> state;
        std::vector<XClientWindow> x_windows;
        std::optional<nlohmann::json> globals;
        std::optional<nlohmann::json> event;
        bool closed = false;
    } seen;
    std::thread driver([&] {
        // The page is running once it listens; everything is asked of a live window then.
        if (world.wait_for("listening", "", 60s)) {
            seen.globals = world.wait_for("globals", "", 1s);
            if (auto window = app.window("main"))
                seen.state = window->requested_state();
            seen.x_windows = x_windows_of_process(getpid());
            app.emit(event, { { "from", "native" }, { "n", 1 } });
            seen.event = world.wait_for("event", "", 30s);
        }
        // The user closes a window that the gate has shown; a window that was never shown has
        // nothing on the screen to close.
        if (auto window = app.window("main"))
            seen.closed = window->show().has_value() && window->close().has_value();
        // Whatever went wrong above, the loop must end for the test to report it.
        if (!seen.closed)
            app.exit(1);
    });
    auto code = application->run();
    driver.join();

    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(seen.closed);

    ASSERT_TRUE(seen.state);
    EXPECT_EQ(seen.state->label, "main");
    EXPECT_TRUE(seen.state->maximized);
    EXPECT_FALSE(seen.state->visible);
    EXPECT_EQ(seen.state->inner_size, (framework::Size { 1280, 800 }));
    ASSERT_TRUE(seen.state->min_inner_size);
    EXPECT_EQ(*seen.state->min_inner_size, (framework::Size { 480, 360 }));
    EXPECT_EQ(seen.state->title, "Worldloom");
    for (const auto& window : seen.x_windows)
        EXPECT_FALSE(window.viewable) << "window " << window.id << " is mapped";

    ASSERT_TRUE(seen.globals);
    EXPECT_EQ((*seen.globals)["panel_url"], panel_address);
    EXPECT_EQ((*seen.globals)["boot_lang"], "fa");

    ASSERT_TRUE(seen.event);
    EXPECT_EQ((*seen.event)["event"]["event"], event);
    EXPECT_EQ((*seen.event)["event"]["payload"], (nlohmann::json { { "from", "native" }, { "n", 1 } }));
}

} // namespace

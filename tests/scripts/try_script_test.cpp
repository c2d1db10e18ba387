// scripts/try.sh as a newcomer runs it, on a display of the test's own with a window manager in
// place of the user's desktop: it prints the stand-in's account, the window shows the sign-in
// wall, a sign-in with the printed account reaches the stand-in's panel, the commands it prints
// for a second terminal answer and sign every window out, and closing the window or Ctrl-C ends
// everything it started and leaves nothing behind. Without a display it says so and exits 2.

#include "platform/glib/owned.h"
#include "tests/standin/standin.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watched_process.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <regex>
#include <thread>
#include <xcb/xcb.h>

using namespace std::chrono_literals;

namespace {

// The sign-in wall's background, and its two input boxes, which the offline wall lacks.
constexpr unsigned wall_rgb = 0x0a1018;
constexpr unsigned wall_input_rgb = 0x0b1522;

// How many pixels of the whole screen have each of `colours`, as the X server holds them.
std::map<unsigned, long> screen_pixels(std::initializer_list<unsigned> colours)
{
    std::map<unsigned, long> counts;
    for (unsigned colour : colours)
        counts[colour] = 0;
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return counts;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                screen->height_in_pixels, ~0u),
            nullptr),
        std::free);
    // The test's display has depth 24 in 32-bit pixels: blue, green, red and a byte unused.
    if (image && image->depth == 24) {
        const uint8_t* data = xcb_get_image_data(image.get());
        int length = xcb_get_image_data_length(image.get());
        for (int at = 0; at + 3 < length; at += 4) {
            unsigned rgb = unsigned(data[at + 2]) << 16 | unsigned(data[at + 1]) << 8 | data[at];
            if (auto found = counts.find(rgb); found != counts.end())
                ++found->second;
        }
    }
    xcb_disconnect(connection);
    return counts;
}

bool wall_drawn()
{
    auto pixels = screen_pixels({ wall_rgb, wall_input_rgb });
    return pixels[wall_rgb] > 1'000'000 && pixels[wall_input_rgb] > 10'000;
}

bool panel_drawn()
{
    return screen_pixels({ standin::panel_banner_rgb })[standin::panel_banner_rgb] > 100'000;
}

bool wait_for_screen(const std::function<bool()>& shows, std::chrono::milliseconds limit)
{
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (shows())
            return true;
        std::this_thread::sleep_for(100ms);
    }
    return shows();
}

// Every process whose command line or environment mentions `text`.
std::vector<std::string> processes_mentioning(const std::string& text)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos || name == std::to_string(getpid()))
            continue;
        for (const char* part : { "cmdline", "environ" }) {
            // A process that ends while it is read fails the read (with "No such process"), and
            // one that has ended is not left behind.
            gchar* bytes = nullptr;
            gsize length = 0;
            if (!g_file_get_contents((entry.path() / part).c_str(), &bytes, &length, nullptr))
                continue;
            platform::GCharPtr owned(bytes);
            std::string content(bytes, length);
            if (content.find(text) != std::string::npos) {
                std::replace(content.begin(), content.end(), '\0', ' ');
                found.push_back(name + ": " + content.substr(0, 200));
                break;
            }
        }
    }
    return found;
}

void xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command { "xdotool" };
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto done = test_support::run_process(command);
    EXPECT_EQ(done.exit_code, 0) << done.err;
}

class TryScript : public testing::Test {
protected:
    // The script with the programs this test was built with, and a temporary folder of the
    // test's own, so that what it leaves there shows.
    std::unique_ptr<test_support::WatchedProcess> start(test_support::EnvironmentChanges environment = {})
    {
        environment["TMPDIR"] = m_temporary.path().string();
        environment["KAVEL_TRY_PREBUILT"] = "1";
        environment["KAVEL_BUILD_DIR"] = test_support::build_folder();
        // The window's title, by which it is found, is the English display name.
        environment["LANGUAGE"] = "en";
        test_support::WatchedProcess::Options options;
        options.environment = environment;
        // A terminal's Ctrl-C goes to the whole foreground group.
        options.group = test_support::ProcessGroup::Own;
        return test_support::WatchedProcess::start(
            { std::string(KAVEL_SOURCE_DIR) + "/scripts/try.sh" }, options);
    }

    // What the script printed for the newcomer, once it has printed it all.
    struct Printed {
        std::string email;
        std::string password;
        std::string command; // the program, for a second terminal
    };
    std::optional<Printed> printed(test_support::WatchedProcess& script)
    {
        if (!script.wait_for_output(
                [](const std::string& out) { return out.find("to end it all.\n") != std::string::npos; },
                60s))
            return std::nullopt;
        std::string out = script.standard_output();
        std::smatch email, password, command;
        if (!std::regex_search(out, email, std::regex("\n  email: +(\\S+)\n"))
            || !std::regex_search(out, password, std::regex("\n  password: +(\\S+)\n"))
            || !std::regex_search(
                out, command, std::regex("a second window, signed in without a password:\n    (\\S+)\n")))
            return std::nullopt;
        return Printed { email[1], password[1], command[1] };
    }

    // Nothing that the script started runs any more, and the temporary folder is empty again.
    void expect_nothing_left()
    {
        EXPECT_EQ(processes_mentioning(m_temporary.path().string()), std::vector<std::string>());
        EXPECT_TRUE(std::filesystem::is_empty(m_temporary.path()));
    }

    test_support::TempFolder m_temporary { "kavel-try-test" };
};

TEST_F(TryScript, ANewcomerSignsInOnTheWallAndOutFromASecondTerminal)
{
    auto script = start();
    auto shown = printed(*script);
    ASSERT_TRUE(shown) << script->standard_output() << script->standard_error();
    ASSERT_TRUE(wait_for_screen(wall_drawn, 60s)) << script->standard_error();

    xdotool({ "search", "--sync", "--onlyvisible", "--name", "^Worldloom$", "windowactivate", "--sync" });
    xdotool({ "key", "Tab" });
    xdotool({ "type", shown->email });
    xdotool({ "key", "Tab" });
    xdotool({ "type", shown->password });
    xdotool({ "key", "Return" });
    ASSERT_TRUE(wait_for_screen(panel_drawn, 30s)) << script->standard_error();

    // The second terminal's commands reach the same sign-in.
    auto state = test_support::run_process({ shown->command, "--kavel-signin-state" });
    EXPECT_EQ(state.exit_code, 0) << state.err;
    EXPECT_EQ(state.out, "shared sign-in: signed in\n");
    auto signout = test_support::run_process({ shown->command, "--kavel-signout" });
    EXPECT_EQ(signout.exit_code, 0) << signout.err;
    EXPECT_EQ(signout.out, "shared sign-in: signed out (record removed)\n");
    // The window watches for a sign-out everywhere every 1.5 seconds.
    EXPECT_TRUE(wait_for_screen(wall_drawn, 10s)) << script->standard_error();

    // Closed as a person closes it, through the window manager: a key sent to the window itself
    // would never reach the window manager.
    xdotool({ "search", "--onlyvisible", "--name", "^Worldloom$", "windowactivate", "--sync" });
    xdotool({ "key", "alt+F4" });
    EXPECT_EQ(script->wait_for_exit(30s), 0) << script->standard_error();
    expect_nothing_left();
}

TEST_F(TryScript, CtrlCEndsEverythingItStartedAndASecondWindowToo)
{
    auto script = start();
    auto shown = printed(*script);
    ASSERT_TRUE(shown) << script->standard_output() << script->standard_error();
    ASSERT_TRUE(wait_for_screen(wall_drawn, 60s)) << script->standard_error();
    // Started from another terminal, so outside the script's group; with the shared sign-in off
    // it never uses the script's D-Bus session, so that session's end does not end it either.
    test_support::WatchedProcess::Options elsewhere;
    elsewhere.environment["KAVEL_SHARED_SIGNIN"] = "0";
    auto second = test_support::WatchedProcess::start({ shown->command }, elsewhere);
    ASSERT_TRUE(second->wait_for_error(
        [](const std::string& err) { return err.find("[kavel-signin] start: ") != std::string::npos; }, 30s))
        << second->standard_error();

    script->signal(SIGINT);
    EXPECT_EQ(script->wait_for_exit(30s), 128 + SIGINT) << script->standard_error();
    EXPECT_TRUE(second->wait_for_exit(10s));
    expect_nothing_left();
}

TEST_F(TryScript, WithoutADisplayItSaysSoAndStartsNothing)
{
    auto script = start({ { "DISPLAY", std::nullopt }, { "WAYLAND_DISPLAY", std::nullopt } });
    EXPECT_EQ(script->wait_for_exit(30s), 2);
    EXPECT_EQ(script->standard_output(), "");
    EXPECT_EQ(script->standard_error(),
        "try.sh: no display: neither DISPLAY nor WAYLAND_DISPLAY is set. Run it in a desktop session.\n");
    expect_nothing_left();
}

} // namespace

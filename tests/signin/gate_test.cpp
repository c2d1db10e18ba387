// The gate commands and the gate fallback in the shell's own application: who may show the
// hidden main window, and what the shell does when no page has shown it after 30 seconds.

#include "src/signin/gate_commands.h"
#include "src/signin/gate_fallback.h"
#include "tests/signin/in_process_shell.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string mark = "document.documentElement.getAttribute('data-kv-wall')";
const std::string not_own_page = "gate: not the application's own page";

std::string calls_query(const json& calls)
{
    return "calls=" + query_value(calls.dump());
}

json both_gate_calls(const std::string& tag)
{
    return json::array({ { { "tag", tag + "-open" }, { "cmd", "kavel_gate_open" } },
        { { "tag", tag + "-show" }, { "cmd", "kavel_gate_show" }, { "args", { { "ignored", 1 } } } } });
}

void expect_no_window_shown()
{
    for (const auto& window : x_windows_of_process(getpid()))
        EXPECT_FALSE(window.viewable) << "window " << window.id << " is mapped";
}

class Gate : public testing::Test {
protected:
    E2eWorld world;
    InProcessShell shell { world };
};

TEST_F(Gate, OnlyTheMainWindowOnTheApplicationsOwnPageShowsIt)
{
    // The main window's own wall waits meanwhile, so only the other callers speak.
    world.standin().set_fault("entitlements", "hold");
    std::string main_page = world.origin() + "/app/main?frames=cross&frame_cmd=kavel_gate_show&cross_origin="
        + query_value(world.origin("127.0.0.1"));
    shell.run(main_page, [&](framework::AppHandle app, framework::Window main) {
        struct {
            std::string label;
            std::string error;
        } others[] = {
            { "kavel-battle-1", not_own_page },
            { "private-x", not_own_page },
            // The access rules grant nothing to this label, so the call never reaches the gate.
            { "kavel-game", "Command kavel_gate_open not allowed by ACL" },
        };
        for (const auto& other : others) {
            framework::WindowOptions options;
            options.label = other.label;
            options.visible = false;
            options.location = framework::WindowLocation::external(
                world.origin() + "/app/other?" + calls_query(both_gate_calls(other.label)));
            ASSERT_TRUE(app.create_window(std::move(options)));
        }
        for (const auto& other : others) {
            SCOPED_TRACE(other.label);
            auto opened = world.wait_for("call", other.label + "-open");
            ASSERT_TRUE(opened);
            EXPECT_EQ(*opened,
                (json { { "kind", "call" }, { "tag", other.label + "-open" }, { "cmd", "kavel_gate_open" },
                    { "href", (*opened)["href"] }, { "ok", false }, { "error", other.error } }));
            auto shown = world.wait_for("call", other.label + "-show");
            ASSERT_TRUE(shown);
            EXPECT_EQ((*shown)["ok"], false);
        }
        auto frame = world.wait_for("frame", "cross");
        ASSERT_TRUE(frame);
        EXPECT_EQ((*frame)["error"], "Command kavel_gate_show not allowed by ACL");

        EXPECT_FALSE(shell::GATE_REPORTED.load());
        EXPECT_FALSE(main.requested_state().visible);
        expect_no_window_shown();

        // The platform answers: the main window's own wall opens the gate.
        world.standin().set_fault("entitlements", "anyone");
        // The two other windows that reached the gate called it first.
        auto opened = shell.wait_for_call("kavel_gate_open", 3);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->label, "main");
        EXPECT_TRUE(wait_for_viewable_window(getpid(), 10s));
        EXPECT_TRUE(shell::GATE_REPORTED.load());

        // Again and again: each answers null and the flag stays.
        page_value(main,
            "(Promise.all([__HOST__.core.invoke('kavel_gate_show'), __HOST__.core.invoke('kavel_gate_open', "
            "{ x: 1 })])"
            ".then((v) => { window.__kvAgain = v; }, (e) => { window.__kvAgain = String(e); }), true)");
        EXPECT_EQ(wait_for_page_to_show(main, "window.__kvAgain", json { nullptr, nullptr }),
            (json { nullptr, nullptr }));
        EXPECT_TRUE(shell::GATE_REPORTED.load());
        EXPECT_TRUE(main.requested_state().visible);
    });
}

TEST_F(Gate, FallbackShowsTheOfflineWallWhenNoGateCommandCameIn30Seconds)
{
    // The wall runs only on the platform's own origin, where the shell honours its gate
    // commands; here they are refused as the shell refuses those of a page not its own, so the
    // wall asks, is answered, and the gate stays shut.
    shell.answer("kavel_gate_open", std::unexpected(not_own_page));
    shell.answer("kavel_gate_show", std::unexpected(not_own_page));
    const std::string stray = world.origin() + "/app/stray";
    shell.run(stray, [&](framework::AppHandle, framework::Window main) {
        // The main window exists from the setup step on, which starts the fallback last.
        const auto setup_end = std::chrono::steady_clock::now();
        auto opened = shell.wait_for_call("kavel_gate_open");
        ASSERT_TRUE(opened);
        EXPECT_EQ(page_value(main, mark), nullptr);
        EXPECT_FALSE(shell::GATE_REPORTED.load());
        EXPECT_FALSE(main.requested_state().visible);
        expect_no_window_shown();

        // The specified wait: 30 seconds from the end of setup.
        ASSERT_EQ(wait_for_page_to_show(main, mark, "offline", 45s), "offline");
        auto waited = std::chrono::steady_clock::now() - setup_end;
        EXPECT_GE(waited, 29500ms);
        EXPECT_LE(waited, 33s);
        EXPECT_EQ(page_value(main,
                      "[document.title, document.querySelector('main.c > h1').textContent, "
                      "window.__KV_GATE_FORCE_OFFLINE, location.href]"),
            (json { "Worldloom", "Worldloom", true, stray }));
        EXPECT_TRUE(wait_for_viewable_window(getpid(), 10s));
        EXPECT_TRUE(main.requested_state().visible);
        // Forced offline: the platform is not asked again, and the wall's own gate command is
        // refused here like the first.
        EXPECT_EQ(world.standin().requests_to("/api/entitlements/me").size(), 1u);
        EXPECT_TRUE(shell.wait_for_call("kavel_gate_show"));
        EXPECT_FALSE(shell::GATE_REPORTED.load());
    });
}

TEST_F(Gate, FallbackShowsAPageOfAnotherHostAsItIsAfter30Seconds)
{
    // A subdomain passes the access rules, but it is not the platform's web origin: the wall
    // neither asks nor draws there, and no gate command comes.
    const std::string stray = world.origin(E2eWorld::subdomain_host) + "/app/stray";
    shell.run(stray, [&](framework::AppHandle, framework::Window main) {
        ASSERT_TRUE(world.wait_for("done"));
        EXPECT_FALSE(main.requested_state().visible);
        expect_no_window_shown();

        // The fallback waits 30 seconds from the end of setup, then shows the page as it was.
        EXPECT_TRUE(wait_for_viewable_window(getpid(), 45s));
        EXPECT_TRUE(main.requested_state().visible);
        EXPECT_EQ(wait_for_page_to_show(main, "window.__KV_GATE_FORCE_OFFLINE ?? null", true), true);
        EXPECT_EQ(page_value(main,
                      "[" + mark
                          + ", window.__KV_GATE_STARTED, document.title, location.href, "
                            "document.querySelectorAll('style').length]"),
            (json { nullptr, false, "Kavel", stray, 0 }));
        EXPECT_TRUE(world.standin().requests_to("/api/entitlements/me").empty());
        EXPECT_TRUE(shell.calls("kavel_gate_open").empty());
        EXPECT_TRUE(shell.calls("kavel_gate_show").empty());
        EXPECT_FALSE(shell::GATE_REPORTED.load());
    });
}

TEST_F(Gate, FallbackStandsDownOnceAGateCommandWasHonoured)
{
    shell.run(world.origin() + "/app/passed", [&](framework::AppHandle, framework::Window main) {
        ASSERT_TRUE(shell.wait_for_call("kavel_gate_open"));
        for (auto deadline = std::chrono::steady_clock::now() + 10s;
             !shell::GATE_REPORTED.load() && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(shell::GATE_REPORTED.load());

        shell::run_gate_fallback(main);
        // Had the fallback run its script, the wall would be drawn before this evaluation.
        EXPECT_EQ(page_value(main, "[" + mark + ", window.__KV_GATE_FORCE_OFFLINE ?? null, document.title]"),
            (json { nullptr, nullptr, "Kavel" }));
    });
}

TEST_F(Gate, TheFallbackScriptCarriesAnyTitleAsText)
{
    shell.run(world.origin() + "/app/title", [&](framework::AppHandle, framework::Window main) {
        ASSERT_TRUE(shell.wait_for_call("kavel_gate_open"));
        const std::string title = "Kavel \"Worldloom\" \\ </title><b id=\"x\">bold</b>\n\u2028\u200d";
        ASSERT_TRUE(main.eval(shell::gate_fallback_script(title)));
        ASSERT_EQ(wait_for_page_to_show(main, mark, "offline"), "offline");
        const std::string same = " === " + json(title).dump();
        EXPECT_EQ(page_value(main,
                      "[document.querySelector('title').textContent" + same
                          + ", "
                            "document.querySelector('main.c > h1').textContent"
                          + same
                          + ", "
                            "document.getElementById('x')]"),
            (json { true, true, nullptr }));
        // Told to stay offline, the wall did not ask again.
        EXPECT_EQ(world.standin().requests_to("/api/entitlements/me").size(), 1u);
    });
}

} // namespace

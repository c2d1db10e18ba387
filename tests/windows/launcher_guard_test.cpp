// The launcher guard in the real engine: its decision function as pages see it, a main window
// that keeps straying to the launcher and is sent back until the bounce limit, and the count in
// the address when the session's bounce record cannot be used.

#include "tests/windows/windows_fixture.h"

namespace {

using LauncherGuard = WindowsFixture;

TEST_F(LauncherGuard, DecidesWhereAStrayPageGoes)
{
    const std::string o = world.origin();
    const std::string start = world.builtin_panel_address();
    const std::string upper_start = "HTTPS://KAVEL.LOCALHOST:" + world.port_text() + "/app/w";
    struct {
        std::string start, here, referrer, expected;
    } cases[] = {
        { start, o + "/", "", start },
        { start, o, "", start },
        { start, o + "/index.html", "", start },
        { start, o + "/index.htm", "", start },
        { start, o + "/home", "", start },
        { start, o + "/Home", "", "" },
        { start, o + "/home/", "", "" },
        // Sign-in and hand-off routes are never touched, whatever the value.
        { start, o + "/?auth=1", "", "" },
        { start, o + "/?x=1&next", "", "" },
        { start, o + "/?ticket=", "", "" },
        { start, o + "/?kavel_sso=a", o + "/", "" },
        // At home, at any depth; a longer name is another panel.
        { start, o + "/app/worldloom", o + "/", "" },
        { start, o + "/app/worldloom/deep/page?q=1", o + "/", "" },
        { start, o + "/app/worldloomer", "", "" },
        { start, o + "/app/worldloomer", o + "/", start },
        // Reached from a launcher entry page of the same origin only.
        { start, o + "/api/x", o + "/", start },
        { start, o + "/api/x", o + "/home", start },
        { start, o + "/api/x", world.origin(E2eWorld::subdomain_host) + "/", "" },
        { start, o + "/api/x", o + "/app/other", "" },
        { start, o + "/api/x", "not an address", "" },
        // Another origin is not the guard's to judge.
        { start, world.origin(E2eWorld::subdomain_host) + "/", o + "/", "" },
        { start, "http://" + std::string(E2eWorld::panel_host) + ":" + world.port_text() + "/", "", "" },
        // Starts that are no panel page, or the one panel that may wander.
        { o + "/app/browser?x=1", o + "/", "", "" },
        { o + "/app/browser/tab", o + "/", "", "" },
        { o + "/app/", o + "/", "", "" },
        { o + "/home", o + "/", "", "" },
        { "", o + "/", "", "" },
        { "not an address", o + "/", "", "" },
        { start, "not an address", o + "/", "" },
        // The start address as the parser writes it back.
        { upper_start, o + "/", "", o + "/app/w" },
        { o + "/app/x/y", o + "/app/x/z", "", "" },
    };
    nlohmann::json scope_cases = nlohmann::json::array();
    for (const auto& c : cases)
        scope_cases.push_back({ c.start, c.here, c.referrer });
    auto shell = launch(
        { probe("table", nlohmann::json::array(), "scope_cases=" + query_value(scope_cases.dump())) });
    ASSERT_TRUE(shell);
    auto results = report(*shell, "scope")["results"];
    ASSERT_EQ(results.size(), std::size(cases)) << results.dump();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].start + " | " + cases[i].here + " | " + cases[i].referrer);
        EXPECT_EQ(results[i], cases[i].expected);
    }
}

TEST_F(LauncherGuard, SendsTheWindowBackThreeTimesThenLeavesItOnTheLauncher)
{
    // The sign-in wall waits for the platform, so no gate command shows the main window.
    world.standin().set_fault("entitlements", "hold");
    // The panel page goes to the launcher whenever it loads; a sign-in key ("next") keeps the
    // guard off the panel page itself, which is at home anyway.
    const std::string panel = world.origin() + "/app/probe?next=" + query_value(world.origin() + "/");
    auto shell = launch({ panel });
    ASSERT_TRUE(shell);
    // The fourth visit to the launcher is the one that stays: the panel page loaded four times.
    auto last = world.wait_for_report([](const nlohmann::json& r) {
        return r.value("kind", "") == "guard" && r.value("page", "") == "launcher" && r["loads"].is_object()
            && r["loads"].value("probe", 0) == 4;
    });
    ASSERT_TRUE(last) << requests_seen() << shell->standard_error();
    EXPECT_EQ((*last)["href"], world.origin() + "/");
    EXPECT_EQ((*last)["scope_guard"], true);
    // The guard saw a count of 3 and left the record as it was.
    auto record = nlohmann::json::parse((*last).value("bounce", "null"), nullptr, false);
    ASSERT_TRUE(record.is_object()) << (*last).dump();
    EXPECT_EQ(record["n"], 3);
    EXPECT_TRUE(record["t"].is_number());
    auto done = world.wait_for_report([](const nlohmann::json& r) {
        return r.value("kind", "") == "done" && r.value("page", "") == "launcher";
    });
    ASSERT_TRUE(done);
    EXPECT_EQ(world.standin().requests_to("/app/probe").size(), 4u) << requests_seen();
    EXPECT_EQ(world.standin().requests_to("/").size(), 4u) << requests_seen();
}

TEST_F(LauncherGuard, WithoutAUsableRecordTheCountTravelsInTheAddress)
{
    // Each panel window leaves a record that is not JSON in its session, then strays to the
    // launcher with a count in its address. Panel windows return to the built-in panel address.
    auto stray = [&](const std::string& launcher_query) {
        return world.origin()
            + "/app/probe?set_bounce=not-json&next=" + query_value(world.origin() + "/?" + launcher_query);
    };
    nlohmann::json calls = nlohmann::json::array({
        call("one", "kavel_open_window", { { "url", stray("kvb=1") }, { "label", "kavel-battle-one" } }),
        call("two", "kavel_open_window", { { "url", stray("kvb=2") }, { "label", "kavel-battle-two" } }),
    });
    auto shell = launch({ probe("main", calls) });
    ASSERT_TRUE(shell);
    EXPECT_EQ(outcome(*shell, "one"), nullptr);
    EXPECT_EQ(outcome(*shell, "two"), nullptr);

    // A launcher page that carries kvb 1 is sent on with kvb 2, the other keys kept.
    auto home = world.wait_for_report([](const nlohmann::json& r) {
        return r.value("kind", "") == "guard" && r.value("page", "") == "worldloom";
    });
    ASSERT_TRUE(home) << requests_seen();
    EXPECT_EQ((*home)["href"], world.builtin_panel_address() + "&kvb=2");
    // The record that was not JSON is never rewritten.
    EXPECT_EQ((*home)["bounce"], "not-json");

    // One that carries kvb 2 is left on the launcher.
    auto stays = world.wait_for_report([&](const nlohmann::json& r) {
        return r.value("kind", "") == "done" && r.value("page", "") == "launcher"
            && r.value("href", "") == world.origin() + "/?kvb=2";
    });
    ASSERT_TRUE(stays) << requests_seen();
    auto worldloom = world.standin().requests_to("/app/worldloom");
    ASSERT_EQ(worldloom.size(), 1u) << requests_seen();
    EXPECT_EQ(worldloom[0].query, "standalone=1&sv=1.1.0.17&kvb=2");
}

TEST_F(LauncherGuard, AStoredCountHoldsForFifteenSecondsAfterTheLatestBounce)
{
    // Each panel window stores a record, then strays to the launcher under a query of its own.
    struct {
        std::string window;
        nlohmann::json record;
        int written; // the count the guard writes when it sends the window back, 0 when it does not
        int age_ms = -1; // when not negative, the record's time is set this long before the page stores it
    } cases[] = {
        // The latest bounce is long past: counting starts again.
        { "old", { { "n", 3 }, { "t", 0 } }, 1 },
        // Three bounces, the latest one just now (a time to come counts as now).
        { "recent", { { "n", 3 }, { "t", 9e15 } }, 0 },
        { "fraction", { { "n", 3.9 }, { "t", 9e15 } }, 0 },
        { "two", { { "n", 2 }, { "t", 9e15 } }, 3 },
        { "not_a_number", { { "n", "3" }, { "t", 9e15 } }, 1 },
        { "no_time", { { "n", 3 } }, 1 },
        // The latest bounce 9 seconds ago still counts, 18 seconds ago no longer. The record ages
        // on between the page's storing it and the guard's reading it in the next document, which
        // on a loaded machine may take seconds, so the first stays well inside the window.
        { "within_the_window", { { "n", 3 } }, 0, 9000 },
        { "past_the_window", { { "n", 3 } }, 1, 18000 },
    };
    nlohmann::json calls = nlohmann::json::array();
    for (const auto& c : cases) {
        std::string launcher = world.origin() + "/?w=" + c.window;
        calls.push_back(call(c.window, "kavel_open_window",
            { { "url",
                  world.origin() + "/app/probe?set_bounce=" + query_value(c.record.dump())
                      + (c.age_ms < 0 ? "" : "&bounce_age=" + std::to_string(c.age_ms))
                      + "&next=" + query_value(launcher) },
                { "label", "kavel-battle-" + c.window } }));
    }
    auto shell = launch({ probe("main", calls) });
    ASSERT_TRUE(shell);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(outcome(*shell, c.window), nullptr);
        const std::string launcher = world.origin() + "/?w=" + c.window;
        if (c.written) {
            auto home = world.wait_for_report([&](const nlohmann::json& r) {
                return r.value("kind", "") == "guard" && r.value("page", "") == "worldloom"
                    && r.value("referrer", "") == launcher;
            });
            ASSERT_TRUE(home) << requests_seen();
            auto record = nlohmann::json::parse(home->value("bounce", "null"), nullptr, false);
            EXPECT_EQ(record.value("n", -1), c.written) << record.dump();
        } else {
            auto stays = world.wait_for_report([&](const nlohmann::json& r) {
                return r.value("kind", "") == "done" && r.value("href", "") == launcher;
            });
            ASSERT_TRUE(stays) << requests_seen();
        }
    }
    // Only the windows sent back reached the panel.
    std::size_t sent_back = 0;
    for (const auto& c : cases)
        sent_back += c.written != 0;
    EXPECT_EQ(world.standin().requests_to("/app/worldloom").size(), sent_back) << requests_seen();
}

} // namespace

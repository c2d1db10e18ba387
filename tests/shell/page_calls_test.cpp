// Page calls of native commands through the real web engine: which callers the access rules let
// through, what the dispatcher answers, and the framework's texts for bad arguments and keys.

#include "tests/support/shell_fixture.h"

namespace {

using PageCalls = ShellFixture;

std::string calls_query(const nlohmann::json& calls)
{
    return "calls=" + query_value(calls.dump());
}

struct Expected {
    std::string tag;
    std::optional<std::string> error; // nullopt: resolved with null
};

void expect_outcome(const nlohmann::json& report, const Expected& expected)
{
    SCOPED_TRACE(expected.tag);
    if (expected.error) {
        EXPECT_EQ(report.value("ok", true), false) << report.dump();
        EXPECT_EQ(report.value("error", ""), *expected.error) << report.dump();
    } else {
        EXPECT_EQ(report.value("ok", false), true) << report.dump();
        EXPECT_TRUE(report.contains("value") && report["value"].is_null()) << report.dump();
    }
}

TEST_F(PageCalls, FromTheMainWindowOnThePanelHost)
{
    const std::string emit = "plugin:event|emit";
    nlohmann::json calls = nlohmann::json::array({
        { { "tag", "ready" }, { "cmd", "kavel_app_ready" } },
        // A command that reads no argument runs whatever the body is.
        { { "tag", "ready_bytes" }, { "cmd", "kavel_app_ready" }, { "bytes", { 1, 2, 3 } } },
        { { "tag", "veska_devtools" }, { "cmd", "veska_devtools" } },
        { { "tag", "veska_private_window" }, { "cmd", "veska_private_window" } },
        { { "tag", "capitals" }, { "cmd", "TTS_STOP" } },
        { { "tag", "trailing_space" }, { "cmd", "tts_stop " } },
        { { "tag", "not_granted" }, { "cmd", "plugin:window|close" } },
        { { "tag", "missing" }, { "cmd", emit }, { "args", nlohmann::json::object() } },
        { { "tag", "wrong_type" }, { "cmd", emit }, { "args", { { "event", 5 } } } },
        { { "tag", "null_required" }, { "cmd", emit }, { "args", { { "event", nullptr } } } },
        { { "tag", "bytes" }, { "cmd", emit }, { "bytes", { 1 } } },
        // Nested far deeper than any command reads: refused, and the next call is answered.
        { { "tag", "deep" }, { "cmd", emit }, { "args", { { "event", "x" } } },
            { "nest", { { "key", "payload" }, { "depth", 10000 } } } },
        { { "tag", "after_deep" }, { "cmd", "kavel_app_ready" } },
        { { "tag", "nul_in_name" }, { "cmd", emit + std::string("\0x", 2) } },
    });
    auto shell = launch({ world.origin() + "/app/probe?" + calls_query(calls) });
    const std::string invalid = "invalid args `event` for command `plugin:event|emit`: ";
    Expected expected[] = {
        { "ready", std::nullopt },
        { "ready_bytes", std::nullopt },
        { "veska_devtools", "Command veska_devtools not found" },
        { "veska_private_window", "Command veska_private_window not found" },
        { "capitals", "Command TTS_STOP not allowed by ACL" },
        { "trailing_space", "Command tts_stop  not allowed by ACL" },
        { "not_granted", "Command plugin:window|close not allowed by ACL" },
        { "missing", invalid + "command plugin:event|emit missing required key event" },
        { "wrong_type", invalid + "invalid type: integer `5`, expected a string" },
        { "null_required", invalid + "invalid type: null, expected a string" },
        { "bytes",
            invalid
                + "command plugin:event|emit expected a value for key event but the IPC call used a bytes "
                  "payload" },
        { "deep", "invalid JSON in the call's body" },
        { "after_deep", std::nullopt },
        // Named as sent: decoded, the NUL kept.
        { "nul_in_name", "Command " + emit + std::string("\0x", 2) + " not allowed by ACL" },
    };
    for (const auto& e : expected)
        expect_outcome(report(*shell, "call", e.tag), e);
}

TEST_F(PageCalls, FramesAreJudgedByTheirOwnOrigin)
{
    auto shell = launch({ world.origin() + "/app/probe?frames=same,cross,sandboxed,data&cross_origin="
        + query_value(world.origin("127.0.0.1")) });
    auto same = report(*shell, "frame", "same");
    EXPECT_EQ(same["origin"], world.origin());
    expect_outcome(same, { "same", std::nullopt });

    auto cross = report(*shell, "frame", "cross");
    EXPECT_EQ(cross["origin"], world.origin("127.0.0.1"));
    expect_outcome(cross, { "cross", "Command kavel_app_ready not allowed by ACL" });

    for (const char* opaque : { "sandboxed", "data" }) {
        auto frame = report(*shell, "frame", opaque);
        EXPECT_EQ(frame["origin"], "null") << opaque;
        expect_outcome(frame, { opaque, "Command kavel_app_ready not allowed by ACL" });
    }
}

TEST_F(PageCalls, PagesOnOtherHostsOfTheMainWindow)
{
    // The main window wanders from the panel page to each host in turn, and each page asks.
    nlohmann::json ready = nlohmann::json::array({ { { "tag", "ready" }, { "cmd", "kavel_app_ready" } } });
    std::vector<std::string> hosts { E2eWorld::lookalike_prefix_host, E2eWorld::lookalike_suffix_host,
        E2eWorld::subdomain_host };
    std::string next;
    for (auto host = hosts.rbegin(); host != hosts.rend(); ++host) {
        std::string page = world.origin(*host) + "/app/probe?" + calls_query(ready);
        next = next.empty() ? page : page + "&next=" + query_value(next);
    }
    auto shell = launch({ world.origin() + "/app/probe?next=" + query_value(next) });
    auto on_host = [&](const std::string& host) {
        auto found = world.wait_for_report([&](const nlohmann::json& r) {
            return r.value("kind", "") == "call" && r.value("href", "").find("https://" + host + ":") == 0;
        });
        EXPECT_TRUE(found) << host << "\n" << shell->standard_error();
        return found.value_or(nlohmann::json::object());
    };
    expect_outcome(
        on_host(E2eWorld::lookalike_prefix_host), { "prefix", "Command kavel_app_ready not allowed by ACL" });
    expect_outcome(
        on_host(E2eWorld::lookalike_suffix_host), { "suffix", "Command kavel_app_ready not allowed by ACL" });
    // A subdomain of the maker's domain passes the access rules, but it is not the own page.
    expect_outcome(
        on_host(E2eWorld::subdomain_host), { "subdomain", "ready: not the application's own page" });
}

TEST_F(PageCalls, AWrongInvokeKeyNeverSettlesAndWritesOneLine)
{
    auto shell = launch({ world.origin() + "/app/probe?wrongkey=1" });
    auto outcome = report(*shell, "wrongkey");
    EXPECT_EQ(outcome["settled"], "pending");
    expect_outcome(outcome["after"], { "after", std::nullopt });
    expect_outcome(outcome["later"], { "later", std::nullopt });
    std::string written = shell->standard_error();
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = written.find("wrong invoke key", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 1u) << written;
}

TEST_F(PageCalls, AFloodWithoutTheKeyFromAForeignFrameKeepsOnlyTheNewestUnanswered)
{
    constexpr int calls = 40;
    constexpr int parked = 16; // the framework keeps this many unanswered calls
    std::string foreign = world.origin("127.0.0.1");
    auto shell = launch({ world.origin() + "/app/probe?frames=" + query_value(foreign)
        + "&frame_flood=" + std::to_string(calls) + "&flood_size=100000" });
    report(*shell, "frame", foreign);
    world.standin().release("flood");
    auto flooded = report(*shell, "flooded", foreign);
    // Each call past the parked number pushes the oldest out with a network error.
    EXPECT_EQ(flooded["sent"], calls);
    EXPECT_EQ(flooded["failed"], calls - parked) << shell->standard_error();
}

} // namespace

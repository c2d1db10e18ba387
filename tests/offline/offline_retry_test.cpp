// The shell program with a panel host that cannot be reached at first: the main window's offline
// page goes back to the panel address every 10 seconds, and reaches the panel once the host
// answers again.

#include "tests/support/shell_fixture.h"

#include <thread>

namespace {

using OfflineRetry = ShellFixture;

TEST_F(OfflineRetry, ThePanelIsAskedAgainEveryTenSecondsUntilItAnswers)
{
    world.standin().set_fault("page", "drop");
    auto shell = launch();
    const std::string panel_path = "/app/worldloom";

    // When each attempt at the panel arrived.
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::vector<standin::ReceivedRequest> attempts;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (arrivals.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        attempts = world.standin().requests_to(panel_path);
        while (arrivals.size() < attempts.size())
            arrivals.push_back(std::chrono::steady_clock::now());
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_GE(arrivals.size(), 2u) << "the panel was not asked again; the shell wrote:\n"
                                   << shell->standard_error();
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        SCOPED_TRACE(i);
        // Every 10 seconds: neither sooner nor later.
        auto gap = arrivals[i] - arrivals[i - 1];
        EXPECT_GE(gap, 9500ms);
        EXPECT_LE(gap, 11500ms);
        // The panel address's query, with its "&", reaches the host unchanged.
        EXPECT_EQ(attempts[i].query, "standalone=1&sv=1.1.0.17");
    }

    world.standin().set_fault("page", "");
    auto globals = report(*shell, "globals");
    EXPECT_EQ(globals["page"], "worldloom");
    EXPECT_EQ(globals["href"], world.builtin_panel_address());
    EXPECT_EQ(globals["panel_url"], world.builtin_panel_address());
    // The offline page left nothing in the history to go back to.
    EXPECT_EQ(globals["history_length"], 1);
    // An unreachable platform is not a refused certificate.
    EXPECT_EQ(shell->standard_error().find("tls: "), std::string::npos) << shell->standard_error();
}

} // namespace

#pragma once

// One run of the shell program (the test variant) in a private world of its own.

#include "tests/support/child_process.h"
#include "tests/support/e2e_world.h"
#include "tests/support/shell_process.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

class ShellFixture : public testing::Test {
protected:
    std::unique_ptr<ShellProcess> launch(
        const std::vector<std::string>& arguments = {}, const std::map<std::string, std::string>& extra = {})
    {
        auto environment = world.environment();
        for (const auto& [name, value] : extra)
            environment[name] = value;
        auto shell = ShellProcess::start(
            test_support::build_folder() + "/kavel-worldloom-test", arguments, environment);
        EXPECT_TRUE(shell) << "the shell's test variant did not start";
        return shell;
    }

    // The first report of `kind` (and `tag`), or an empty object after a failure that shows
    // what the shell wrote.
    nlohmann::json report(ShellProcess& shell, const std::string& kind, const std::string& tag = "")
    {
        auto found = world.wait_for(kind, tag);
        EXPECT_TRUE(found) << "no " << kind << " " << tag << " report; the stand-in was asked for:\n"
                           << requests_seen() << "the shell wrote:\n"
                           << shell.standard_error();
        return found.value_or(nlohmann::json::object());
    }
    std::string requests_seen()
    {
        std::string seen;
        for (const auto& request : world.standin().requests())
            seen += request.method + " " + request.header("Host") + " " + request.path + "?" + request.query
                + "\n";
        return seen;
    }
    nlohmann::json first_page_globals(ShellProcess& shell) { return report(shell, "globals"); }

    E2eWorld world;
};

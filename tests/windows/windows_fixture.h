#pragma once

// A shell run whose probe pages drive the window commands, with the calls' outcomes read from
// the stand-in's reports and the windows read from the X server.

#include "tests/support/shell_fixture.h"
#include "tests/support/x_window_state.h"

#include <nlohmann/json.hpp>
#include <string>

// One entry of a probe page's "calls": a native command with its arguments, reported under `tag`.
inline nlohmann::json call(const std::string& tag, const std::string& command, nlohmann::json args)
{
    return { { "tag", tag }, { "cmd", command }, { "args", std::move(args) } };
}
// An entry that holds the page until the test releases `name`.
inline nlohmann::json step(const std::string& name)
{
    return { { "await", name } };
}

class WindowsFixture : public ShellFixture {
protected:
    // A probe page of the panel host named `page` that makes `calls` in order, then `extra`
    // (an encoded query) for the probe's other switches.
    std::string probe(const std::string& page, const nlohmann::json& calls = nlohmann::json::array(),
        const std::string& extra = "")
    {
        std::string address = world.origin() + "/app/" + page + "?calls=" + query_value(calls.dump());
        return extra.empty() ? address : address + "&" + extra;
    }

    // The outcome of the call tagged `tag`: null on success, else its error text.
    nlohmann::json outcome(ShellProcess& shell, const std::string& tag)
    {
        auto found = report(shell, "call", tag);
        if (found.value("ok", false))
            return found.value("value", nlohmann::json("<no value>"));
        return found.value("error", "<no error text>");
    }

    // The first report of `kind` ("globals", "guard", ...) from the probe page `page`.
    nlohmann::json report_of(ShellProcess& shell, const std::string& kind, const std::string& page)
    {
        auto found = world.wait_for_report([&](const nlohmann::json& r) {
            return r.value("kind", "") == kind && r.value("page", "") == page;
        });
        EXPECT_TRUE(found) << "no " << kind << " report of " << page << "; the shell wrote:\n"
                           << shell.standard_error();
        return found.value_or(nlohmann::json::object());
    }

    void release(const std::string& name) { world.standin().release(name); }
};

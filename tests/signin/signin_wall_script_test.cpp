// The sign-in wall's script text as pages receive it: this build's web origin in place, in the
// form a page's `location.origin` takes.

#include "page_scripts_signin.h"
#include "src/signin/gate_fallback.h"
#include "src/signin/signin_wall_script.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SigninWallScript, CarriesTheWebOriginAndIsOtherwiseTheBuiltInText)
{
    std::string built_in(page_scripts::signin_wall);
    std::string placeholder = "\"@KAVEL_WEB_ORIGIN@\"";
    auto at = built_in.find(placeholder);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(built_in.find(placeholder, at + 1), std::string::npos) << "one placeholder only";

    std::string expected = built_in;
    expected.replace(at, placeholder.size(), "\"" EXPECTED_PAGE_ORIGIN "\"");
    EXPECT_EQ(shell::signin_wall_script(), expected);
}

// The wall runs again only because the fallback clears its started switch first, and stays away
// from the server only because the offline switch is set before the wall reads it.
TEST(SigninWallScript, TheFallbackSetsItsTwoSwitchesThenTheWallsStartScript)
{
    struct {
        std::string title;
        std::string head;
    } cases[] = {
        { "Worldloom",
            "window.__KV_GATE_FORCE_OFFLINE=true;window.__KV_GATE_STARTED=false;"
            "window.__KV_GATE_TITLE=\"Worldloom\";\n" },
        { "",
            "window.__KV_GATE_FORCE_OFFLINE=true;window.__KV_GATE_STARTED=false;"
            "window.__KV_GATE_TITLE=\"\";\n" },
        // Nothing in the title can end its literal or its line.
        { "a\";window.__KV_GATE_STARTED=true;//\nb",
            "window.__KV_GATE_FORCE_OFFLINE=true;window.__KV_GATE_STARTED=false;"
            "window.__KV_GATE_TITLE=\"a\\\";window.__KV_GATE_STARTED=true;//\\nb\";\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(shell::gate_fallback_script(c.title), c.head + std::string(shell::signin_wall_script()));
    }
}

} // namespace

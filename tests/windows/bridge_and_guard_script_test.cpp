// The bridge's script text as pages receive it: this build's maker's domain in place.

#include "config/settings/build_settings.h"
#include "page_scripts_windows.h"
#include "platform/text/script_string_literal.h"
#include "src/windows/bridge_and_guard_script.h"

#include <gtest/gtest.h>

namespace {

TEST(BridgeAndGuardScript, CarriesTheMakersDomainAndIsOtherwiseTheBuiltInText)
{
    std::string built_in(page_scripts::bridge_and_guard);
    // The quotes belong to the replaced text, so the literal put there has to bring its own.
    std::string placeholder = "\"@KAVEL_MAKER_DOMAIN@\"";
    auto at = built_in.find(placeholder);
    // The replacement below needs a valid position, so the test stops here if there is none.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(built_in.find(placeholder, at + 1), std::string::npos) << "one placeholder only";

    std::string expected = built_in;
    expected.replace(
        at, placeholder.size(), platform::script_string_literal(config::build_settings().maker_domain));
    EXPECT_EQ(shell::bridge_and_guard_script(), expected);
    // Both sides above use the same setting, so their comparison alone would not notice an empty
    // domain.
    EXPECT_NE(config::build_settings().maker_domain, "");
}

} // namespace

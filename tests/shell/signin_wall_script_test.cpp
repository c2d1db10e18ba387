// The sign-in wall's script text as pages receive it: this build's web origin in place, in the
// form a page's `location.origin` takes.

#include "page_scripts.h"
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

} // namespace

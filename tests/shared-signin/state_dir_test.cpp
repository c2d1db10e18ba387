/*
 * Pins down the name of the sign-in state folder and the order in which environment variables
 * choose its place. The first test passes the home value directly, while the second sets real
 * variables and reads the resulting path.
 */
#include "shared-signin/src/store/state_dir.h"
#include "tests/shared-signin/state_environment.h"

#include <cstdlib>
#include <glib.h>
#include <gtest/gtest.h>

TEST(StateDir, NameIsTheHashOfHome)
{
    // Unset, empty and non-UTF-8 homes must all share one name.
    struct {
        std::optional<std::string> home;
        std::string expected;
    } cases[] = {
        { "abc", "kavel-signin-0541574b" }, { std::nullopt, "kavel-signin-84222325" },
        { "", "kavel-signin-84222325" }, { "\xFF\xFE", "kavel-signin-84222325" }, // not UTF-8: no bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("(unset)"));
        EXPECT_EQ(shared_signin::state_dir_name(c.home), c.expected);
    }
    // A UTF-8 home hashes its bytes, so it differs from the empty one.
    EXPECT_NE(shared_signin::state_dir_name("/home/\xC3\xA9lise"), "kavel-signin-84222325");
}

TEST(StateDir, ChosenFromTheEnvironment)
{
    // Declared before the first change, so its destructor puts the variables back even if a check
    // fails.
    signin_test::Environment restore;
    std::string tmp = g_get_tmp_dir();
    // An empty variable counts as unset, so the choice falls through to the next one, whereas " /x
    // " is used untrimmed.
    struct {
        std::optional<std::string> signin_dir, runtime_dir, home;
        std::string expected;
    } cases[] = {
        { "/x/given", "/run/user/1", "abc", "/x/given" },
        { "", "/run/user/1", "abc", "/run/user/1/kavel-signin-0541574b" },
        { std::nullopt, "", "abc", tmp + "/kavel-signin-0541574b" },
        { std::nullopt, std::nullopt, std::nullopt, tmp + "/kavel-signin-84222325" },
        { " /x ", "/run/user/1", "abc", " /x " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        signin_test::Environment::set("KAVEL_SIGNIN_DIR", c.signin_dir);
        signin_test::Environment::set("XDG_RUNTIME_DIR", c.runtime_dir);
        signin_test::Environment::set("HOME", c.home);
        EXPECT_EQ(shared_signin::signin_state_dir(), std::filesystem::path(c.expected));
    }
}

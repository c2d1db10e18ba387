#include "platform/process/child_output.h"
#include "tests/support/fake_program_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(ChildOutput, GivesTheChildAnEmptyInputAndCollectsItsOutput)
{
    FakeProgramFolder programs;
    ScopedPath path(programs.search_path());
    // `cat` would wait for ever on an inherited terminal; it must see the end of its input.
    programs.add("echo-input", "printf 'before|'; cat; printf '|after'; echo noise >&2; exit 3\n");
    auto output = platform::run_for_output({ "echo-input" });
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(*output, "before||after");
}

TEST(ChildOutput, ArgumentsReachTheChildUnchangedWithoutAShell)
{
    FakeProgramFolder programs;
    ScopedPath path(programs.search_path());
    programs.add("show-args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    auto output = platform::run_for_output({ "show-args", "a b", "$HOME", "*", "x;y", "" });
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(*output, "[a b][$HOME][*][x;y][]");
}

TEST(ChildOutput, AMissingProgramIsAnError)
{
    FakeProgramFolder programs;
    ScopedPath path(programs.folder().string());
    auto output = platform::run_for_output({ "no-such-program" });
    ASSERT_FALSE(output);
    EXPECT_FALSE(output.error().empty());
}

} // namespace

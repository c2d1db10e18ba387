// scripts/check-includes.sh, run on a small tree of its own: an include that climbs out of its
// folder fails the check, whatever else the line holds, and the includes the project writes pass.

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(CheckIncludes, AnIncludeThatClimbsOutOfItsFolderFails)
{
    struct {
        const char* name;
        const char* line;
        bool passes;
    } cases[] = {
        { "from the project's root", "#include \"src/commands/own_page.h\"", true },
        { "beside its own file", "#include \"test_app.h\"", true },
        { "a system header", "#include <gtk/gtk.h>", true },
        { "a name with two dots in it", "#include \"src/a..b.h\"", true },
        { "one folder up", "#include \"../shell/app_commands.h\"", false },
        { "up from a folder", "#include \"src/signin/../shell/app_commands.h\"", false },
        { "up from here", "#include \"./../shell/app_commands.h\"", false },
        { "spaced out", "  #  include   \"../shell/app_commands.h\"", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Outside a git work tree the script reads every source under its root.
        test_support::TempFolder root { "kavel-check-includes" };
        std::filesystem::create_directories(root.path() / "scripts");
        std::filesystem::create_directories(root.path() / "src" / "signin");
        std::filesystem::copy_file(std::string(KAVEL_SOURCE_DIR) + "/scripts/check-includes.sh",
            root.path() / "scripts" / "check-includes.sh");
        std::ofstream(root.path() / "src" / "signin" / "gate.cpp") << "#include <string>\n"
                                                                   << c.line << "\nint x;\n";

        auto result
            = test_support::run_process({ "bash", (root.path() / "scripts" / "check-includes.sh").string() });
        EXPECT_EQ(result.exit_code, c.passes ? 0 : 1) << result.err;
        if (!c.passes) {
            EXPECT_NE(result.err.find("src/signin/gate.cpp:2:"), std::string::npos) << result.err;
        }
    }
}

} // namespace

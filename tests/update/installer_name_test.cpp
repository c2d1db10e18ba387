#include "src/update/installer_name.h"
#include "src/update/installer_start.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(InstallerName, CleansThePagesNameAndTestsItsKind)
{
    using namespace std::string_literals;
    const std::string letters_128(124, 'a');
    struct {
        std::string filename;
        std::string expected; // the cleaned name, or the error text
    } cases[] = {
        { "C:\\Users\\u\\Downloads\\My Setup 1.2.exe", "MySetup1.2.exe" },
        { "../../setup.exe", "setup.exe" },
        { "..\\..\\setup.msi", "setup.msi" },
        { "/usr/bin/../../etc/kavel.deb", "kavel.deb" },
        { "Setup.EXE", "Setup.EXE" },
        { "Kavel-Worldloom_1.1.AppImage", "Kavel-Worldloom_1.1.AppImage" },
        { "kavel.appimage", "kavel.appimage" },
        { "...kavel.exe...", "kavel.exe" },
        { "ke\xc3\xa9vel$`;|&'\" <>.exe", "kevel.exe" },
        { "kavel.exe\n", "kavel.exe" },
        { "kavel.exe\0.sh"s, "unsupported installer kind" },
        { "installer.tar.gz", "unsupported installer kind" },
        { "kavel.exe.sh", "unsupported installer kind" },
        { "kavel.ex e", "kavel.exe" },
        // After the dots go, "exe" is too short to end with ".exe".
        { ".exe", "unsupported installer kind" },
        { "exe", "unsupported installer kind" },
        { "\xd9\x86\xd8\xb5\xd8\xa8.exe", "unsupported installer kind" },
        { "dir/", "bad installer name" },
        { "dir\\", "bad installer name" },
        { "", "bad installer name" },
        { "..", "bad installer name" },
        { "/..", "bad installer name" },
        { "\xd9\x86\xd8\xb5\xd8\xa8", "bad installer name" },
        { letters_128 + ".exe", letters_128 + ".exe" },
        { letters_128 + "a.exe", "bad installer name" },
        // The limit is on the cleaned name.
        { "  " + letters_128 + ".exe  ", letters_128 + ".exe" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filename);
        auto cleaned = shell::clean_installer_name(c.filename);
        EXPECT_EQ(cleaned ? *cleaned : std::string(cleaned.error()), c.expected);
    }
}

TEST(InstallerStart, CommandByTheKindOfTheFile)
{
    using Command = std::vector<std::string>;
    const std::string folder = "/tmp/kavel-update/";
    struct {
        std::string name;
        Command expected;
    } cases[] = {
        { "Setup.EXE", { "cmd", "/C", "start", "", folder + "Setup.EXE", "/S", "/UPDATE", "/R" } },
        { "kavel.msi", { "cmd", "/C", "start", "", folder + "kavel.msi", "/S", "/UPDATE", "/R" } },
        { "Kavel.AppImage", { folder + "Kavel.AppImage" } },
        { "kavel.deb", { "xdg-open", folder + "kavel.deb" } },
        { "exe", { "xdg-open", folder + "exe" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell::installer_command(folder + c.name), c.expected);
    }
}

} // namespace

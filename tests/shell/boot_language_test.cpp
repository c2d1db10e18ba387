#include "src/shell/boot_language.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using shell::InstallerLanguage;

TEST(BootLanguage, ReadsTheLastWordOfRegOutput)
{
    const std::string invalid_utf8 = "Installer Language REG_SZ 10\xff"
                                     "65";
    struct {
        std::string output;
        InstallerLanguage expected;
    } cases[] = {
        // What `reg query` prints on Windows, carriage returns and blank lines included.
        { "\r\nHKEY_CURRENT_USER\\Software\\kavel\\Kavel-worldloom\r\n"
          "    Installer Language    REG_SZ    1065\r\n\r\n",
            InstallerLanguage::Persian },
        { "1033", InstallerLanguage::English },
        { "2057\n", InstallerLanguage::English },
        { "1025", InstallerLanguage::Arabic },
        { "3073", InstallerLanguage::Arabic },
        { "1031", InstallerLanguage::Other },
        { "0", InstallerLanguage::Other },
        { "+1065", InstallerLanguage::Persian },
        { "4294967295", InstallerLanguage::Other },
        // Only the primary language counts: 0x8C29 is Persian by its low ten bits.
        { "35881", InstallerLanguage::Persian },
        { "", InstallerLanguage::None },
        { " \r\n\t ", InstallerLanguage::None },
        { "ERROR: The system was unable to find the specified registry key or value.",
            InstallerLanguage::None },
        { "0x429", InstallerLanguage::None },
        { "++1065", InstallerLanguage::None },
        { "+", InstallerLanguage::None },
        { "-", InstallerLanguage::None },
        { "-1065", InstallerLanguage::None },
        { "-0", InstallerLanguage::None },
        { "1065.0", InstallerLanguage::None },
        { "4294967296", InstallerLanguage::None },
        { "99999999999999999999", InstallerLanguage::None },
        { invalid_utf8, InstallerLanguage::None },
        // Unicode white space separates words too: NO-BREAK SPACE, IDEOGRAPHIC SPACE, NEL.
        { "REG_SZ\xc2\xa0"
          "1065",
            InstallerLanguage::Persian },
        { "1031\xe3\x80\x80"
          "1065\xe3\x80\x80",
            InstallerLanguage::Persian },
        { "1065\xc2\x85"
          "1031",
            InstallerLanguage::Other },
        // A word glued to the number by a character that is not white space spoils it.
        { "REG_SZ\xe2\x80\x8b"
          "1065",
            InstallerLanguage::None },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(shell::parse_installer_language(c.output), c.expected);
    }
}

TEST(BootLanguage, CodesOfTheLanguages)
{
    EXPECT_EQ(shell::boot_language_code(InstallerLanguage::Persian), "fa");
    EXPECT_EQ(shell::boot_language_code(InstallerLanguage::English), "en");
    EXPECT_EQ(shell::boot_language_code(InstallerLanguage::Arabic), "ar");
    EXPECT_EQ(shell::boot_language_code(InstallerLanguage::Other), "");
    EXPECT_EQ(shell::boot_language_code(InstallerLanguage::None), "");
}

} // namespace

#include "tests/support/fake_program_folder.h"

namespace {

// `reg` answers by the key it is asked for and writes each argument list to a log, one
// argument per line and a "--" after each run.
class BootLanguageReading : public testing::Test {
protected:
    void give_reg(const std::string& answers)
    {
        std::string log = programs.file("reg.log").string();
        programs.add("reg",
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log + "'\necho -- >> '" + log
                + "'\ncase \"$2\" in\n" + answers + "\nesac\n");
    }
    std::string runs() const { return programs.read("reg.log"); }

    FakeProgramFolder programs;
    ScopedPath path { programs.search_path() };
};

TEST_F(BootLanguageReading, AsksEachKeyWithExactlyFourArgumentsUntilOneAnswers)
{
    give_reg("'HKCU\\Software\\first\\P') exit 1 ;;\n"
             "'HKCU\\Software\\second\\P') printf '    Installer Language    REG_SZ    1065\\r\\n' ;;");
    std::vector<std::string> keys { "HKCU\\Software\\first\\P", "HKCU\\Software\\second\\P",
        "HKCU\\Software\\third\\P" };
    EXPECT_EQ(shell::read_boot_language(keys), "fa");
    EXPECT_EQ(runs(),
        "query\nHKCU\\Software\\first\\P\n/v\nInstaller Language\n--\n"
        "query\nHKCU\\Software\\second\\P\n/v\nInstaller Language\n--\n");
}

TEST_F(BootLanguageReading, AnUnknownLanguageEndsTheSearch)
{
    give_reg("*first*) echo 1031 ;;\n*) echo 1065 ;;");
    std::vector<std::string> keys { "HKCU\\Software\\first\\P", "HKCU\\Software\\second\\P" };
    EXPECT_EQ(shell::read_boot_language(keys), "");
    EXPECT_EQ(runs(), "query\nHKCU\\Software\\first\\P\n/v\nInstaller Language\n--\n");
}

TEST_F(BootLanguageReading, NoRegOnThePathGivesNoLanguage)
{
    ScopedPath only_fakes(programs.folder().string());
    std::vector<std::string> keys { "HKCU\\Software\\kavel\\Kavel-worldloom" };
    EXPECT_EQ(shell::read_boot_language(keys), "");
}

TEST_F(BootLanguageReading, OutputOnStandardErrorIsNotRead)
{
    give_reg("*) echo 1065 >&2 ;;");
    std::vector<std::string> keys { "HKCU\\Software\\kavel\\Kavel-worldloom" };
    EXPECT_EQ(shell::read_boot_language(keys), "");
}

} // namespace

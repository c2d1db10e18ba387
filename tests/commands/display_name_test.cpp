#include "platform/interface_language.h"
#include "src/commands/display_name.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace shell {
namespace {

constexpr std::string_view persian = "\xda\xaf\xdb\x8c\xd8\xaa\xdb\x8c\xd8\xa8\xd8\xa7\xd9\x81";

TEST(DisplayName, ByPrimaryLanguage)
{
    ASSERT_EQ(display_name_persian, persian);
    const struct {
        std::uint16_t langid;
        std::string_view expected;
    } cases[] = {
        { 0x0429, persian }, // Persian (Iran)
        { 0x0029, persian }, // Persian, no sub-language
        { 0xfc29, persian }, // every sub-language bit set
        { 0x0409, "Worldloom" }, // English (United States)
        { 0x0401, "Worldloom" }, // Arabic (Saudi Arabia)
        { 0x048c, "Worldloom" }, // Dari: primary language 0x8c
        { 0x0229, "Worldloom" }, // low byte 0x29, but primary language 0x229
        { 0x0000, "Worldloom" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.langid);
        EXPECT_EQ(display_name_for(c.langid), c.expected);
    }
}

TEST(InterfaceLanguage, PersianBySubtag)
{
    const struct {
        std::string_view name;
        std::uint16_t expected;
    } cases[] = {
        { "fa_IR.UTF-8", platform::langid_persian_iran },
        { "fa_IR", platform::langid_persian_iran },
        { "fa", platform::langid_persian_iran },
        { "fa-AF", platform::langid_persian_iran },
        { "fa.UTF-8", platform::langid_persian_iran },
        { "fa@latin", platform::langid_persian_iran },
        { "FA_IR", platform::langid_persian_iran },
        { "fil_PH", platform::langid_neutral },
        { "far", platform::langid_neutral },
        { "f", platform::langid_neutral },
        { "prs_AF", platform::langid_neutral },
        { "en_US.UTF-8", platform::langid_neutral },
        { "C", platform::langid_neutral },
        { "", platform::langid_neutral },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::langid_for_language_name(c.name), c.expected);
    }
}

TEST(DisplayName, AsksTheSystemEachTime)
{
    // LANGUAGE comes first among the variables the desktop's language list is made from.
    ASSERT_EQ(setenv("LANGUAGE", "fa_IR", 1), 0);
    EXPECT_EQ(platform::interface_language(), "fa_IR");
    EXPECT_EQ(display_name(), persian);
    ASSERT_EQ(setenv("LANGUAGE", "en_US", 1), 0);
    EXPECT_EQ(display_name(), "Worldloom");
    ASSERT_EQ(setenv("LANGUAGE", "fa", 1), 0);
    EXPECT_EQ(display_name(), persian);
    unsetenv("LANGUAGE");
}

} // namespace
} // namespace shell

/*
 * Checks how the signed-out marker is parsed from text, and how it is read from and written to the
 * state folder. A missing folder or file, a link or a malformed number comes back as 0 rather than
 * as an error. The tests that touch files work in temporary folders of their own.
 */
#include "shared-signin/src/store/signed_out_marker.h"
#include "tests/support/temp_folder.h"

#include <fstream>
#include <gtest/gtest.h>

TEST(SignedOutMarker, ReadsTheNumberBetweenWhiteSpace)
{
    // A number past the range of int64_t gives 0 and is not cut to the nearest limit. INT64_MIN is
    // given by name because C++ cannot write it as one plain literal.
    struct {
        std::string text;
        int64_t expected;
    } cases[] = {
        { " 42 \r\n", 42 },
        { "4 2", 0 },
        { "-7", -7 },
        { "+7\n", 7 },
        { "", 0 },
        { "+", 0 },
        { "-", 0 },
        { "+-7", 0 },
        { "0x10", 0 },
        { "12abc", 0 },
        { "\xC2\xA0"
          "5\xE3\x80\x80",
            5 }, // no-break space and ideographic space
        { "9223372036854775807", 9223372036854775807 },
        { "9223372036854775808", 0 },
        { "-9223372036854775808", INT64_MIN },
        { "\xFF"
          "5",
            0 },
        { "1712345678901\n", 1712345678901 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shared_signin::parse_signed_out_at(c.text), c.expected);
    }
}

TEST(SignedOutMarker, MissingFolderOrFileReadsAsZero)
{
    test_support::TempFolder folder;
    EXPECT_EQ(shared_signin::read_signed_out_at(folder.path() / "missing"), 0);
    EXPECT_EQ(shared_signin::read_signed_out_at(folder.path()), 0);
    // The folder does not exist yet, so the write has to create it.
    shared_signin::write_signed_out_at(folder.path() / "made", 5000);
    std::ifstream written(folder.path() / "made" / "signed-out-at", std::ios::binary);
    // The extra parentheses keep this line from being read as a function declaration.
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "5000\n");
    EXPECT_EQ(shared_signin::read_signed_out_at(folder.path() / "made"), 5000);
}

// The state folder may sit in the shared temporary folder; a marker that another user planted
// as a link must neither be read nor be written through.
TEST(SignedOutMarker, LinksAreNotFollowed)
{
    test_support::TempFolder folder;
    auto target = folder.path() / "elsewhere";
    std::ofstream(target) << "99\n";
    auto state = folder.path() / "state";
    std::filesystem::create_directory(state);
    // The target holds a valid number, so a followed link would show as 99 and not as 0.
    std::filesystem::create_symlink(target, state / "signed-out-at");
    EXPECT_EQ(shared_signin::read_signed_out_at(state), 0);
    shared_signin::write_signed_out_at(state, 123);
    std::ifstream kept(target);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "99\n");

    auto linked_state = folder.path() / "linked-state";
    std::filesystem::create_directory_symlink(folder.path() / "state", linked_state);
    EXPECT_EQ(shared_signin::read_signed_out_at(linked_state), 0);
}

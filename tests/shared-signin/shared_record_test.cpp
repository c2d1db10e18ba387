/*
 * Checks the record that programs share through the vault: the rules for making one, the text it
 * is written as, and the texts accepted when it is read. Writing has one form, compact JSON in a
 * fixed member order, while reading takes objects in any order and arrays of three or four. The
 * functions are called directly with values, with no vault or platform in play, so the rows do not
 * depend on each other. A refusal is an empty optional that carries no reason.
 */
#include "shared-signin/src/store/shared_record.h"

#include <gtest/gtest.h>
#include <string>

using shared_signin::SharedRecord;

namespace {

// 23 characters, above the minimum of 16, with a sample of the punctuation that a token may hold.
// Rows that add one character to it therefore fail for that character alone.
const std::string good_token = "AbC+-./=_~xyz0123456789";

} // namespace

TEST(SharedRecord, MakeAppliesTheRules)
{
    // Lengths are tried on both sides of each limit: 64 and 65 for the user id, 16 and 15, then
    // 4096 and 4097 for the token. The row with C3 A9 shows that a letter outside ASCII is
    // refused.
    struct {
        std::string user_id;
        std::string refresh_token;
        bool valid;
    } cases[] = {
        { "u_1-A", good_token, true },
        { std::string(64, 'a'), good_token, true },
        { std::string(65, 'a'), good_token, false },
        { "", good_token, false },
        { "user.name", good_token, false },
        { "user name", good_token, false },
        { "us\xC3\xA9r", good_token, false },
        { "u1", std::string(16, 'r'), true },
        { "u1", std::string(15, 'r'), false },
        { "u1", std::string(4096, 'r'), true },
        { "u1", std::string(4097, 'r'), false },
        { "u1", good_token + " ", false },
        { "u1", good_token + "\"", false },
        { "u1", good_token + "\\", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user_id + " / " + c.refresh_token);
        auto record = shared_signin::make_shared_record(c.user_id, c.refresh_token);
        ASSERT_EQ(record.has_value(), c.valid);
        if (record) {
            EXPECT_EQ(record->v, 1);
            EXPECT_EQ(record->user_id, c.user_id);
            EXPECT_EQ(record->refresh_token, c.refresh_token);
            // The time is in milliseconds. The same moment in seconds would be a thousand times
            // smaller and fail.
            EXPECT_GT(record->updated_at, 1'600'000'000'000);
        }
    }
}

TEST(SharedRecord, TextIsCompactInItsOwnOrder)
{
    // The slash in the token must come out plain. JSON also allows it escaped, and a program
    // comparing the texts would then see a difference.
    SharedRecord record { 1, "u-7", "a/b+c=d~e.f_g-h0123", 1712345678901 };
    EXPECT_EQ(shared_signin::shared_record_json(record),
        R"({"v":1,"user_id":"u-7","refresh_token":"a/b+c=d~e.f_g-h0123","updated_at":1712345678901})");
    EXPECT_EQ(shared_signin::parse_shared_record(shared_signin::shared_record_json(record)), record);
}

TEST(SharedRecord, ReadsBothStoredForms)
{
    // Sixteen characters, the shortest token allowed, so the 15-character one further down fails
    // on length alone.
    const std::string t = "0123456789abcdef";
    const SharedRecord full { 1, "u1", t, 42 };
    const SharedRecord no_time { 1, "u1", t, 0 };
    // A name given twice is refused, even inside a member that is skipped. 257 is 256 + 1 and
    // would pass for version 1 if cut to eight bits. A missing updated_at reads as 0, but null,
    // 1.5 or a number one past the largest int64_t refuses the whole record; -5 is kept as it is.
    struct {
        std::string text;
        std::optional<SharedRecord> expected;
    } cases[] = {
        // Objects: any order, other members skipped, updated_at optional.
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":42})", full },
        { R"({"updated_at":42,"refresh_token":")" + t + R"(","user_id":"u1","v":1})", full },
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"("})", no_time },
        { R"({"v":1,"extra":{"a":[1,2]},"user_id":"u1","refresh_token":")" + t + R"(","updated_at":42})",
            full },
        { " \t\r\n{\"v\":1,\"user_id\":\"u1\",\"refresh_token\":\"" + t + "\",\"updated_at\":42} \n", full },
        { R"({"v":1,"user_id":"u1","user_id":"u2","refresh_token":")" + t + R"("})", std::nullopt },
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","x":{"k":1,"k":2}})", std::nullopt },
        { R"({"user_id":"u1","refresh_token":")" + t + R"("})", std::nullopt },
        { R"({"v":1,"refresh_token":")" + t + R"("})", std::nullopt },
        { R"({"v":1,"user_id":"u1"})", std::nullopt },
        // Arrays of three or four.
        { R"([1,"u1",")" + t + R"(",42])", full },
        { R"([1,"u1",")" + t + R"("])", no_time },
        { R"([1,"u1",")" + t + R"(",42,0])", std::nullopt },
        { R"([1,"u1"])", std::nullopt },
        // Types and ranges.
        { R"({"v":2,"user_id":"u1","refresh_token":")" + t + R"("})", std::nullopt },
        { R"({"v":0,"user_id":"u1","refresh_token":")" + t + R"("})", std::nullopt },
        { R"({"v":257,"user_id":"u1","refresh_token":")" + t + R"("})", std::nullopt },
        { R"({"v":1.0,"user_id":"u1","refresh_token":")" + t + R"("})", std::nullopt },
        { R"({"v":"1","user_id":"u1","refresh_token":")" + t + R"("})", std::nullopt },
        { R"({"v":1,"user_id":7,"refresh_token":")" + t + R"("})", std::nullopt },
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":-5})",
            SharedRecord { 1, "u1", t, -5 } },
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":9223372036854775807})",
            SharedRecord { 1, "u1", t, 9223372036854775807 } },
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":9223372036854775808})",
            std::nullopt },
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":1.5})", std::nullopt },
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":null})", std::nullopt },
        // Rules after reading.
        { R"({"v":1,"user_id":")" + std::string(65, 'a') + R"(","refresh_token":")" + t + R"("})",
            std::nullopt },
        { R"({"v":1,"user_id":"u1","refresh_token":"0123456789abcde"})", std::nullopt },
        { R"({"v":1,"user_id":"u.1","refresh_token":")" + t + R"("})", std::nullopt },
        // Damaged texts.
        { "", std::nullopt },
        { "null", std::nullopt },
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"("} x)", std::nullopt },
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"("}{})", std::nullopt },
        { "\xEF\xBB\xBF"
          R"({"v":1,"user_id":"u1","refresh_token":")"
                + t + R"("})",
            std::nullopt },
        { R"({"v":1,"user_id":"u1","refresh_token":")" + t, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Two optionals are compared, so a row that expects nullopt fails if a record comes back,
        // whatever it holds.
        EXPECT_EQ(shared_signin::parse_shared_record(c.text), c.expected);
    }
}

// A stored text is the one value to its last byte, and is nested no deeper than the fixed limit
// (an extra member counts too, though it is skipped), before anything is built from it.
TEST(SharedRecord, RefusesTextsWithTrailingBytesOrNestedTooDeep)
{
    using namespace std::string_literals;
    const std::string t = "0123456789abcdef";
    const std::string object = R"({"v":1,"user_id":"u1","refresh_token":")" + t + R"(","updated_at":42})";
    const SharedRecord full { 1, "u1", t, 42 };
    // The record's own object is one level, so 127 nested arrays make 128 in total, the deepest
    // text accepted here; 128 arrays make 129 and are refused.
    auto with_extra = [&](std::size_t depth) {
        return R"({"v":1,"user_id":"u1","extra":)" + std::string(depth, '[') + std::string(depth, ']')
            + R"(,"refresh_token":")" + t + R"(","updated_at":42})";
    };
    // The s suffix gives the literals their full length. Without it they would end at the first
    // NUL, and the row with the NUL at the end would simply be the valid record.
    struct {
        std::string name;
        std::string text;
        std::optional<SharedRecord> expected;
    } cases[] = {
        { "plain", object, full },
        { "NUL and junk after it", object + "\0garbage"s, std::nullopt },
        { "NUL at the end", object + "\0"s, std::nullopt },
        { "blank, NUL, blank", object + " \0 "s, std::nullopt },
        { "NUL inside a string", R"({"v":1,"user_id":"u1","refresh_token":")" + t + "\0\"}"s, std::nullopt },
        { "array form, NUL after it", R"([1,"u1",")" + t + "\",42]\0x"s, std::nullopt },
        { "extra member 127 deep", with_extra(127), full },
        { "extra member 128 deep", with_extra(128), std::nullopt },
        { "extra member 10,000 deep", with_extra(10'000), std::nullopt },
        { "extra member never closed", R"({"v":1,"user_id":"u1","x":)" + std::string(50'000, '['),
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The accepted row with 127 arrays must equal the plain record, so the extra member leaves
        // no trace in it.
        EXPECT_EQ(shared_signin::parse_shared_record(c.text), c.expected);
    }
}

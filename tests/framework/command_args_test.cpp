/*
 * Checks how command arguments are read from a call's body, and the exact wording of the errors a
 * page gets back. JSON text is parsed as a real call's would be, passed to a reader, and the
 * result flattened by the `outcome` overloads into one string that a table row can hold. The last
 * two tests look at the helpers that word values inside those errors: quoted strings and shortest
 * decimal digits.
 */
#include "framework/command_args.h"
#include "framework/detail/json/document.h"
#include "framework/detail/json/type_error.h"

#include <gtest/gtest.h>

namespace {

using framework::InvokeBody;
using nlohmann::json;

// What a read answered: the value as text, "<none>" for nullopt, or "error: " and the text.
template <class T> std::string outcome(const std::expected<std::optional<T>, std::string>& read)
{
    if (!read)
        return "error: " + read.error();
    if (!*read)
        return "<none>";
    // Strings are returned as they are, since dumping them as JSON would add quotes. Numbers are
    // dumped, which widens a 32-bit float to a double first: 0.1 read as f32 shows as
    // 0.10000000149011612.
    if constexpr (std::is_same_v<T, std::string>)
        return **read;
    else
        return json(**read).dump();
}

std::string outcome(const std::expected<std::string, std::string>& read)
{
    return read ? *read : "error: " + read.error();
}

// A body as a page's call brings it: the JSON text, parsed as the framework parses it.
InvokeBody body(const char* text)
{
    // The view takes the length up to the terminating zero, and the parser is given those bytes
    // without a copy made here.
    std::string_view view(text);
    auto parsed = framework::detail::parse_json_body(
        { reinterpret_cast<const std::uint8_t*>(view.data()), view.size() });
    EXPECT_TRUE(parsed) << text;
    // On a parse failure the test is already marked as failed, and a default body lets the
    // remaining rows run.
    return parsed ? std::move(*parsed) : InvokeBody();
}

TEST(CommandArgs, RequiredString)
{
    // An empty string is a valid value and extra keys are ignored. Keys match by case, so "Text"
    // does not supply `text`. A body that is an array or a bare string is reported as a missing
    // key, whereas a null under the key is a wrong type.
    struct {
        const char* body;
        std::string expected;
    } cases[] = {
        { R"({"text":"hello"})", "hello" },
        { R"({"text":""})", "" },
        { R"({"text":"x","other":5})", "x" },
        { R"({})",
            "error: invalid args `text` for command `tts_speak`: command tts_speak missing required key "
            "text" },
        { R"([1,2])",
            "error: invalid args `text` for command `tts_speak`: command tts_speak missing required key "
            "text" },
        { R"("text")",
            "error: invalid args `text` for command `tts_speak`: command tts_speak missing required key "
            "text" },
        { R"({"Text":"x"})",
            "error: invalid args `text` for command `tts_speak`: command tts_speak missing required key "
            "text" },
        { R"({"text":null})",
            "error: invalid args `text` for command `tts_speak`: invalid type: null, expected a string" },
        { R"({"text":5})",
            "error: invalid args `text` for command `tts_speak`: invalid type: integer `5`, expected a "
            "string" },
        { R"({"text":true})",
            "error: invalid args `text` for command `tts_speak`: invalid type: boolean `true`, expected a "
            "string" },
        { R"({"text":[1]})",
            "error: invalid args `text` for command `tts_speak`: invalid type: sequence, expected a string" },
        { R"({"text":{}})",
            "error: invalid args `text` for command `tts_speak`: invalid type: map, expected a string" },
        { R"({"text":1.5})",
            "error: invalid args `text` for command `tts_speak`: invalid type: floating point `1.5`, "
            "expected a string" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(outcome(framework::read_string(body(c.body), "tts_speak", "text")), c.expected);
    }
}

TEST(CommandArgs, OptionalKinds)
{
    // The part that the errors in this table have in common; a row adds the reason.
    const std::string prefix = "error: invalid args `v` for command `cmd`: ";
    // A missing key, a null and a body that is not an object all read as absent for the four
    // optional kinds. Integers are accepted as floats, so 7 reads as 7.0. For u64, -1 is an
    // invalid value rather than an invalid type, because it is an integer out of range.
    // 18446744073709551615 is the largest u64; one more is parsed as a floating point number and
    // is therefore refused by type.
    struct {
        const char* body;
        std::string as_string, as_f32, as_f64, as_u64;
    } cases[] = {
        { R"({})", "<none>", "<none>", "<none>", "<none>" },
        { R"({"v":null})", "<none>", "<none>", "<none>", "<none>" },
        { R"([])", "<none>", "<none>", "<none>", "<none>" },
        { R"({"v":"x"})", "x", prefix + "invalid type: string \"x\", expected f32",
            prefix + "invalid type: string \"x\", expected f64",
            prefix + "invalid type: string \"x\", expected u64" },
        { R"({"v":7})", prefix + "invalid type: integer `7`, expected a string", "7.0", "7.0", "7" },
        { R"({"v":-1})", prefix + "invalid type: integer `-1`, expected a string", "-1.0", "-1.0",
            prefix + "invalid value: integer `-1`, expected u64" },
        { R"({"v":0.1})", prefix + "invalid type: floating point `0.1`, expected a string",
            "0.10000000149011612", "0.1", prefix + "invalid type: floating point `0.1`, expected u64" },
        { R"({"v":18446744073709551615})",
            prefix + "invalid type: integer `18446744073709551615`, expected a string",
            "1.8446744073709552e+19", "1.8446744073709552e+19", "18446744073709551615" },
        { R"({"v":18446744073709551616})",
            prefix + "invalid type: floating point `1.8446744073709552e19`, expected a string",
            "1.8446744073709552e+19", "1.8446744073709552e+19",
            prefix + "invalid type: floating point `1.8446744073709552e19`, expected u64" },
        // The largest magnitudes that round to a finite 32-bit float, and the first that do not.
        { R"({"v":3.4028235677973362e38})",
            prefix + "invalid type: floating point `3.4028235677973362e38`, expected a string",
            "3.4028234663852886e+38", "3.4028235677973362e+38",
            prefix + "invalid type: floating point `3.4028235677973362e38`, expected u64" },
        { R"({"v":-3.4028235e38})",
            prefix + "invalid type: floating point `-3.4028235e38`, expected a string",
            "-3.4028234663852886e+38", "-3.4028235e+38",
            prefix + "invalid type: floating point `-3.4028235e38`, expected u64" },
        { R"({"v":3.4028235677973366e38})",
            prefix + "invalid type: floating point `3.4028235677973366e38`, expected a string",
            prefix + "invalid value: floating point `3.4028235677973366e38`, expected f32",
            "3.4028235677973366e+38",
            prefix + "invalid type: floating point `3.4028235677973366e38`, expected u64" },
        { R"({"v":1e300})", prefix + "invalid type: floating point `1e300`, expected a string",
            prefix + "invalid value: floating point `1e300`, expected f32", "1e+300",
            prefix + "invalid type: floating point `1e300`, expected u64" },
        { R"({"v":-1e300})", prefix + "invalid type: floating point `-1e300`, expected a string",
            prefix + "invalid value: floating point `-1e300`, expected f32", "-1e+300",
            prefix + "invalid type: floating point `-1e300`, expected u64" },
        { R"({"v":false})", prefix + "invalid type: boolean `false`, expected a string",
            prefix + "invalid type: boolean `false`, expected f32",
            prefix + "invalid type: boolean `false`, expected f64",
            prefix + "invalid type: boolean `false`, expected u64" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // One parsed body serves the four reads, which shows that a read does not use it up.
        auto b = body(c.body);
        EXPECT_EQ(outcome(framework::read_optional_string(b, "cmd", "v")), c.as_string);
        EXPECT_EQ(outcome(framework::read_optional_f32(b, "cmd", "v")), c.as_f32);
        EXPECT_EQ(outcome(framework::read_optional_f64(b, "cmd", "v")), c.as_f64);
        EXPECT_EQ(outcome(framework::read_optional_u64(b, "cmd", "v")), c.as_u64);
    }
}

TEST(CommandArgs, BytesPayloadRefusesEveryRead)
{
    // A raw bytes payload has no keys, so even the optional readers answer with an error instead
    // of nullopt.
    InvokeBody bytes = framework::Bytes { 1, 2, 3 };
    const std::string expected
        = "error: invalid args `total` for command `kavel_update_begin`: command "
          "kavel_update_begin expected a value for key total but the IPC call used a bytes payload";
    EXPECT_EQ(outcome(framework::read_optional_u64(bytes, "kavel_update_begin", "total")), expected);
    EXPECT_EQ(outcome(framework::read_optional_string(bytes, "kavel_update_begin", "total")), expected);
    EXPECT_EQ(outcome(framework::read_string(bytes, "kavel_update_begin", "total")), expected);
}

TEST(CommandArgs, StringsInTypeErrorsAreQuoted)
{
    // Quotes, backslashes, newlines and tabs get their short escapes, a zero byte becomes \0, and
    // other control characters become a hexadecimal code in braces. Letters outside ASCII stay
    // readable. The explicit length 5 keeps the zero byte and the x after it, where a plain
    // literal would end at "nul".
    struct {
        json value;
        std::string expected;
    } cases[] = {
        { "a\"b\\c", R"(string "a\"b\\c")" },
        { "line\nbreak\ttab", R"(string "line\nbreak\ttab")" },
        { std::string("nul\0x", 5), R"(string "nul\0x")" },
        { "\x01\x7f", R"(string "\u{1}\u{7f}")" },
        { "گیتی", "string \"گیتی\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(framework::detail::describe_json_value(c.value), c.expected);
    }
}

TEST(CommandArgs, FloatsReadLikeTheirShortestDigits)
{
    // Plain notation holds from 0.00001 up to below 1e16 in these rows; 0.000001 and 1e16
    // themselves switch to an exponent. Whole numbers keep ".0" so that they read as floats. The
    // exponent has no plus sign, unlike the JSON library's own dump, which writes 1e+300 in the
    // optional-kinds table above.
    struct {
        double value;
        const char* expected;
    } cases[] = {
        { 1.0, "1.0" },
        { -2.5, "-2.5" },
        { 0.0001, "0.0001" },
        { 0.00001, "0.00001" },
        { 0.000001, "1e-6" },
        { 1e16, "1e16" },
        { 1234567890123456.0, "1234567890123456.0" },
        { 1.5e300, "1.5e300" },
        { 123.456, "123.456" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(framework::detail::shortest_float_text(c.value), c.expected);
    }
}

} // namespace

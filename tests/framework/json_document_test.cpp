// The parser of page-call bodies against nlohmann's, which decided what pages could send before:
// the same bodies accepted, the same values (number kinds included), the same limit on
// nesting, whichever of the two parsers reads a body.

#include "framework/command_args.h"
#include "framework/detail/json/document.h"
#include "framework/detail/json/nesting.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

using framework::detail::parse_json_body;
using nlohmann::json;
using namespace std::string_literals;

// The span does not own the bytes, so the string must outlive it. Its length comes from the string
// and not from a terminator, which keeps an embedded NUL in the body.
std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

// nlohmann's reading, with the framework's limit on nesting (framework/detail/json/nesting.h).
std::optional<json> nlohmann_reading(const std::string& text)
{
    // With exceptions turned off, bad text gives a discarded value instead of a throw. The nesting
    // is looked at after that test, so it is measured on text already known to be JSON. Either
    // failure gives an empty result.
    auto parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()
        || !framework::detail::json_nesting_within(bytes_of(text), framework::detail::max_json_nesting))
        return std::nullopt;
    return parsed;
}

// Equal values of equal kinds: nlohmann's own == takes 0 and -0 and 0u for one another.
bool same(const json& a, const json& b)
{
    // nlohmann keeps signed, unsigned and floating numbers as separate types. It reads 0 as
    // unsigned and -0 as signed, so this line alone tells those two apart.
    if (a.type() != b.type())
        return false;
    if (a.is_array()) {
        // Equal sizes keep b[i] in range below.
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!same(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        // With equal sizes, finding every key of a in b means the key sets are the same. The key
        // is looked for first because reading an absent key from a const object is not allowed.
        for (auto item = a.begin(); item != a.end(); ++item)
            if (!b.contains(item.key()) || !same(item.value(), b[item.key()]))
                return false;
        return true;
    }
    // 0.0 and -0.0 compare equal, so the sign bit is compared as well.
    if (a.is_number_float())
        return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
    return a == b;
}

// Every read of key "v" gives the same answer from the parsed text as from nlohmann's value.
void expect_same_reads(const framework::InvokeBody& parsed, const json& expected)
{
    // This body is made from nlohmann's finished value, the other one from the text, and the same
    // read functions are run on both.
    framework::InvokeBody whole = expected;
    auto text = [](const auto& read) {
        if (!read)
            return "error: " + read.error();
        if (!*read)
            return std::string("<none>");
        return json(**read).dump();
    };
    // The value is read as each type whether it fits or not: for {"v":"hello"} the number reads
    // must give the same result on both sides too.
    EXPECT_EQ(text(framework::read_optional_string(parsed, "c", "v")),
        text(framework::read_optional_string(whole, "c", "v")));
    EXPECT_EQ(text(framework::read_optional_f32(parsed, "c", "v")),
        text(framework::read_optional_f32(whole, "c", "v")));
    EXPECT_EQ(text(framework::read_optional_f64(parsed, "c", "v")),
        text(framework::read_optional_f64(whole, "c", "v")));
    EXPECT_EQ(text(framework::read_optional_u64(parsed, "c", "v")),
        text(framework::read_optional_u64(whole, "c", "v")));
    auto required = [](const std::expected<std::string, std::string>& read) {
        return read ? *read : "error: " + read.error();
    };
    EXPECT_EQ(required(framework::read_string(parsed, "c", "v")),
        required(framework::read_string(whole, "c", "v")));
}

// A body that both sides refuse ends the check here with success. A failed ASSERT leaves this
// function but not the test that called it, so the remaining bodies are still tried.
void expect_read_as_nlohmann_reads(const std::string& text)
{
    auto expected = nlohmann_reading(text);
    auto parsed = parse_json_body(bytes_of(text));
    ASSERT_EQ(parsed.has_value(), expected.has_value());
    if (!parsed)
        return;
    ASSERT_NE(parsed->json(), nullptr);
    EXPECT_TRUE(same(*parsed->json(), *expected))
        << parsed->json()->dump() << " against " << expected->dump();
    expect_same_reads(*parsed, *expected);
}

TEST(CallBodyParser, AcceptsAndReadsWhatNlohmannDoes)
{
    // The rows do not say which bodies are good; nlohmann decides that at run time. Among them are
    // the edges of the integer types: 18446744073709551615 is the largest unsigned 64-bit value,
    // and nlohmann reads the next one up as a double. The s suffix keeps the trailing NUL, which a
    // plain literal would lose.
    const std::string cases[] = {
        R"({"v":"hello"})",
        R"({"v":""})",
        R"({"v":"a\"b\\c\/\n\t\u00e9\ud83d\ude00\u0000"})",
        R"({"v":5})",
        R"({"v":0})",
        R"({"v":-0})",
        R"({"v":[1,-0,2]})",
        R"({"v":-0.0})",
        R"({"v":-0e1})",
        R"({"v":"-0"})",
        R"({"v":-1})",
        R"({"v":9223372036854775807})",
        R"({"v":9223372036854775808})",
        R"({"v":18446744073709551615})",
        R"({"v":18446744073709551616})",
        R"({"v":-9223372036854775808})",
        R"({"v":-9223372036854775809})",
        R"({"v":1e400})",
        R"({"v":1e-400})",
        R"({"v":1.5e300})",
        R"({"v":0.1})",
        R"({"v":1E5})",
        R"({"v":true})",
        R"({"v":null})",
        R"({"v":{"w":[{}]}})",
        R"({"v":1,"v":"last"})",
        R"({"v":"first","v":2})",
        R"({"w":1})",
        R"([1,2])",
        R"("v")",
        R"(7)",
        " \t\r\n{\"v\":1}\n ",
        "\xef\xbb\xbf{\"v\":1}",
        "{\"v\":1}\0"s,
        "{\"v\":1} x",
        "{\"v\":1}{}",
        "{\"v\":\"\xff\"}",
        "{\"v\":\"a\x01\"}",
        R"({"v":"\ud800"})",
        R"({"v":"\udc00"})",
        R"({"v":"\x"})",
        R"({"v":01})",
        R"({"v":1.})",
        R"({"v":.5})",
        R"({"v":+1})",
        R"({"v":[1,]})",
        R"({"v":1,})",
        R"({v:1})",
        R"({"v":tru})",
        "\v{}",
        "{",
        "}",
        "",
    };
    for (const auto& text : cases) {
        // Some rows are not valid UTF-8, and dump throws on those by default; the replace handler
        // makes them printable.
        SCOPED_TRACE(json(text).dump(-1, ' ', false, json::error_handler_t::replace));
        expect_read_as_nlohmann_reads(text);
    }
}

TEST(CallBodyParser, NestingDeeperThan128IsRefused)
{
    auto arrays = [](std::size_t depth, const std::string& inner) {
        // arrays(2, "1") gives [[1]]: a number inside adds no level.
        return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    // objects(2, "1") gives {"v":{"v":1}}. An inner "{}" is a level of its own, so objects(127,
    // "{}") is 128 deep and accepted, while objects(128, "{}") is 129 deep and refused.
    auto objects = [](std::size_t depth, const std::string& inner) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += "{\"v\":";
        return text + inner + std::string(depth, '}');
    };
    struct {
        std::string text;
        bool accepted;
    } cases[] = {
        { arrays(128, ""), true },
        { arrays(128, "1"), true },
        { arrays(129, ""), false },
        { arrays(129, "1"), false },
        { objects(127, "{}"), true },
        { objects(128, "1"), true },
        { objects(128, "{}"), false },
        { objects(129, "1"), false },
        { arrays(5000, "1"), false },
        // Bodies that nlohmann reads in place of the fast parser keep the same limit.
        { arrays(128, "18446744073709551616"), true },
        { arrays(129, "18446744073709551616"), false },
        { arrays(128, "-0"), true },
        { arrays(129, "-0"), false },
        // Brackets in strings do not count.
        { "[\"" + std::string(300, '[') + "\"]", true },
    };
    for (const auto& c : cases) {
        // Many rows begin with the same brackets, so the size is added to tell them apart.
        SCOPED_TRACE(c.text.substr(0, 40) + " (" + std::to_string(c.text.size()) + " bytes)");
        // This holds the limit to the number 128. The comparison after it could not, because
        // nlohmann's reading here applies the framework's own constant and would move with it.
        EXPECT_EQ(parse_json_body(bytes_of(c.text)).has_value(), c.accepted);
        expect_read_as_nlohmann_reads(c.text);
    }
}

// Bodies that are almost JSON: random edits of good ones, each read as nlohmann reads it.
TEST(CallBodyParser, RandomEditsAreReadAsNlohmannReadsThem)
{
    const std::string seeds[] = {
        R"({"text":"hello","rate":1.5,"lang":null,"total":18446744073709551615})",
        R"({"data":"QUJD\n","list":[1,-2,3.5e2,true,false,null,{"a":[]}],"s":"\u00e9\\\"x"})",
        R"([[[0]],{"k":{"k":-0}},"\ud83d\ude00"])",
    };
    // Mostly characters with a meaning in JSON, so that edits stay close to valid text, plus a
    // control character and bytes above 0x7f. Those are drawn one at a time, so an edit can leave
    // half of a two-byte UTF-8 character.
    const std::string alphabet = "{}[]\":,-+.0123456789eEtrufalsn \\/u\n\x01\xc3\xa9\xff";
    // The seed is fixed and the standard defines this generator's output, so a failing round comes
    // up again on the next run.
    std::mt19937 random(128);
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[random() % std::size(seeds)];
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            // The position may be one past the end, which lets an insertion append. Erasing and
            // overwriting need an existing character and leave the text alone there.
            std::size_t at = random() % (text.size() + 1);
            char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text.insert(at, 1, c);
                break;
            case 1:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = c;
                break;
            }
        }
        SCOPED_TRACE(json(text).dump(-1, ' ', false, json::error_handler_t::replace));
        expect_read_as_nlohmann_reads(text);
    }
}

// A large text argument comes out whole, from text parsed where it lies (with room after it)
// and from text that had to be copied first.
TEST(CallBodyParser, LargeStringsReadWhole)
{
    std::string value(3 << 20, 'x');
    // The quote and the backslash are escaped in the JSON text, so the string cannot be taken over
    // as it stands, and the escapes sit at the very end, where a value cut short would show.
    value += "\u00e9\"\\";
    std::string text = json { { "data", value } }.dump();
    std::string roomy = text + std::string(framework::detail::json_text_padding, ' ');
    for (std::size_t room : { std::size_t(0), framework::detail::json_text_padding }) {
        SCOPED_TRACE(room);
        auto parsed = parse_json_body(bytes_of(text), room);
        if (room)
            parsed = parse_json_body(bytes_of(roomy).first(text.size()), room);
        ASSERT_TRUE(parsed);
        auto view = framework::read_string_view(*parsed, "c", "data");
        ASSERT_TRUE(view);
        EXPECT_EQ(*view, value);
        // The read that returns a string of its own must give the same text as the view.
        EXPECT_EQ(framework::read_string(*parsed, "c", "data"), value);
    }
}

} // namespace

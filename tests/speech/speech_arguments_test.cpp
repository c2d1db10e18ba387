// How a page's text, language and rate become the speech client's command line.

#include "src/speech/speech_arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(SpeechArguments, RateNumbers)
{
    struct {
        float rate;
        int expected;
    } cases[] = {
        { 1.0f, 0 },
        { 0.5f, -50 },
        { 1.5f, 50 },
        { 2.0f, 100 },
        { 3.0f, 100 },
        { 1e30f, 100 },
        { 0.1f, -90 },
        { 0.05f, -90 },
        { 0.0f, -90 },
        { -1.0f, -90 },
        // -87.5 is rounded away from zero.
        { 0.125f, -88 },
        // In 32-bit arithmetic the product is exactly 25.5, which rounds up; a wider
        // intermediate would give 25.499... and 25.
        { 1.255f, 26 },
        { 1.005f, 0 },
        { 0.995f, 0 },
        { 1.994f, 99 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(shell::speech_rate_number(c.rate), c.expected);
    }
}

TEST(SpeechArguments, FirstCharactersCountScalarValuesNotBytes)
{
    std::string persian = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"; // four letters, two bytes each
    std::string emoji = "\xf0\x9f\x98\x80"; // one scalar value, four bytes, two UTF-16 units
    struct {
        std::string text;
        std::size_t count;
        std::string expected;
    } cases[] = {
        { "", 400, "" },
        { "abc", 400, "abc" },
        { "abcdef", 3, "abc" },
        { persian, 2, persian.substr(0, 4) },
        { persian, 4, persian },
        { "a" + emoji + "b", 2, "a" + emoji },
        { std::string(1000, 'x'), 400, std::string(400, 'x') },
        { std::string(300, ' ') + persian + std::string(300, ' '), 400,
            std::string(300, ' ') + persian + std::string(96, ' ') },
        // A NUL is a character like any other.
        { std::string("a\0b", 3), 2, std::string("a\0", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(shell::first_characters(c.text, c.count), c.expected);
    }
}

TEST(SpeechArguments, SpeakCommand)
{
    using Args = std::vector<std::string>;
    struct {
        std::string text;
        std::optional<std::string> lang;
        float rate;
        Args expected;
    } cases[] = {
        { "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", "fa-IR", 1.0f,
            { "spd-say", "-r", "0", "-l", "fa", "--", "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85" } },
        { "hello", std::nullopt, 1.5f, { "spd-say", "-r", "50", "--", "hello" } },
        { "hello", "en_US", 0.5f, { "spd-say", "-r", "-50", "-l", "en", "--", "hello" } },
        { "hello", "fa", 1.0f, { "spd-say", "-r", "0", "-l", "fa", "--", "hello" } },
        // The prefix is passed as it is, case included, and an empty one as an empty argument.
        { "hello", "EN-gb", 1.0f, { "spd-say", "-r", "0", "-l", "EN", "--", "hello" } },
        { "hello", "", 1.0f, { "spd-say", "-r", "0", "-l", "", "--", "hello" } },
        { "hello", "-x", 1.0f, { "spd-say", "-r", "0", "-l", "", "--", "hello" } },
        { "hello", "zh_Hant-TW", 1.0f, { "spd-say", "-r", "0", "-l", "zh", "--", "hello" } },
        // Spaces around the text stay; a text that looks like an option stays a text.
        { "  hi  ", std::nullopt, 1.0f, { "spd-say", "-r", "0", "--", "  hi  " } },
        { "-e", std::nullopt, 1.0f, { "spd-say", "-r", "0", "--", "-e" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.lang.value_or("<none>"));
        EXPECT_EQ(shell::speak_command(c.text, c.lang, c.rate), c.expected);
    }
    EXPECT_EQ(shell::probe_command(), (Args { "which", "spd-say" }));
    EXPECT_EQ(shell::cancel_command(), (Args { "spd-say", "-C" }));
}

} // namespace

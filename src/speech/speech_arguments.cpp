/*
 * Builds each command as a list, program first and one element per argument, so a text with spaces
 * or quotes stays one argument. speak_command takes its text as given; the caller cuts it with
 * first_characters beforehand.
 */
#include "src/speech/speech_arguments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unicode/utf8.h>

namespace shell {

std::string_view first_characters(std::string_view text, std::size_t count)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t end = 0;
    // A text never has more characters than bytes, so this cap loses nothing.
    const auto wanted = static_cast<std::int32_t>(std::min<std::size_t>(count, text.size()));
    // Steps over whole sequences: two characters of "éab" end at byte 3, not inside the "é".
    U8_FWD_N(bytes, end, length, wanted);
    return text.substr(0, static_cast<std::size_t>(end));
}

int speech_rate_number(float rate)
{
    // Every step stays in float on purpose: the client's numbers must be those of the page's
    // 32-bit rate (1.255 gives exactly 25.5 and so 26), not of a wider intermediate.
    float clamped = std::clamp(rate, 0.1f, 2.0f);
    // A rate of 1.5 gives 50; 3.0 is clamped to 2.0 and gives 100.
    float scaled = (clamped - 1.0f) * 100.0f;
    return static_cast<int>(std::round(scaled));
}

std::string_view language_prefix(std::string_view lang)
{
    // With no separator the search gives npos and the whole tag stays: "en-US" becomes "en", "de"
    // stays "de".
    return lang.substr(0, lang.find_first_of("-_"));
}

std::vector<std::string> probe_command()
{
    return { std::string(SPEECH_PROBE), std::string(SPEECH_CLIENT) };
}

std::vector<std::string> cancel_command()
{
    return { std::string(SPEECH_CLIENT), "-C" };
}

std::vector<std::string> speak_command(
    std::string_view text, const std::optional<std::string>& lang, float rate)
{
    std::vector<std::string> argv { std::string(SPEECH_CLIENT), "-r",
        std::to_string(speech_rate_number(rate)) };
    if (lang) {
        argv.emplace_back("-l");
        argv.emplace_back(language_prefix(*lang));
    }
    argv.emplace_back("--");
    argv.emplace_back(text);
    return argv;
}

} // namespace shell

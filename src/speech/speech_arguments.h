#pragma once

// The command lines of the speech-dispatcher client: how a page's text, language and rate
// become the arguments of `spd-say`.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::string_view SPEECH_CLIENT = "spd-say";
inline constexpr std::string_view SPEECH_PROBE = "which";

// The most characters (Unicode scalar values) of a text that are spoken.
inline constexpr std::size_t MAX_SPOKEN_CHARACTERS = 400;

// All functions here are pure and may run on any thread.

// The first `count` Unicode scalar values of `text` (UTF-8), or all of it when it is shorter.
std::string_view first_characters(std::string_view text, std::size_t count);

// The client's rate, from -90 to 100, for a page's rate where 1.0 is the normal speed. Computed
// in 32-bit floating point: clamped to 0.1..2.0, less 1, times 100, rounded half away from zero.
int speech_rate_number(float rate);

// The language part of a language tag: everything before its first "-" or "_".
std::string_view language_prefix(std::string_view lang);

// `which spd-say`: is the client on the search path?
std::vector<std::string> probe_command();
// `spd-say -C`: cancels the speech in progress and everything queued.
std::vector<std::string> cancel_command();
// `spd-say -r <rate> [-l <prefix>] -- <text>`. The "--" ends the client's options, so that a
// text beginning with "-" is spoken rather than read as an option of the client.
std::vector<std::string> speak_command(
    std::string_view text, const std::optional<std::string>& lang, float rate);

} // namespace shell

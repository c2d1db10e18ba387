#pragma once

// The user's interface language, as the desktop's locale settings give it.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The language identifier of the Windows tradition: the primary language in the low 10 bits,
// the sub-language above them. The program asks only whether the primary language is Persian.
inline constexpr std::uint16_t primary_language_persian = 0x29;
inline constexpr std::uint16_t langid_persian_iran = 0x0429;
// What every language other than Persian maps to here: the neutral language.
inline constexpr std::uint16_t langid_neutral = 0x0000;

// Any thread. The first of the user's preferred interface languages (from LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG), for example "fa_IR.UTF-8"; "C" when none is set. Read afresh each call.
std::string interface_language();

// Any thread. langid_persian_iran when the language subtag of `language_name` (the part before
// "_", "-", "." or "@", in any letter case) is "fa", else langid_neutral.
std::uint16_t langid_for_language_name(std::string_view language_name);

// Any thread. langid_for_language_name(interface_language()).
std::uint16_t interface_langid();

} // namespace platform

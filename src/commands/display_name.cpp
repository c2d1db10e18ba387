/*
 * Picks between two fixed names by primary language alone.
 */
#include "src/commands/display_name.h"

#include "platform/interface_language.h"

namespace shell {

std::string_view display_name_for(std::uint16_t langid)
{
    // The upper six bits hold the sub-language: 0x0429 & 0x3ff leaves 0x29, the primary language
    // Persian.
    constexpr std::uint16_t primary_language_mask = 0x3ff;
    return (langid & primary_language_mask) == platform::primary_language_persian ? display_name_persian
                                                                                  : display_name_other;
}

std::string display_name()
{
    return std::string(display_name_for(platform::interface_langid()));
}

} // namespace shell

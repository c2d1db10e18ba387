#include "platform/interface_language.h"

#include <glib.h>

namespace platform {

std::string interface_language()
{
    // GLib recomputes the list when the locale variables have changed since the last call, and
    // the list always ends with "C", so its first entry exists.
    const gchar* const* names = g_get_language_names();
    return names[0];
}

std::uint16_t langid_for_language_name(std::string_view language_name)
{
    const auto subtag = language_name.substr(0, language_name.find_first_of("_-.@"));
    const bool persian
        = subtag.size() == 2 && g_ascii_tolower(subtag[0]) == 'f' && g_ascii_tolower(subtag[1]) == 'a';
    return persian ? langid_persian_iran : langid_neutral;
}

std::uint16_t interface_langid()
{
    return langid_for_language_name(interface_language());
}

} // namespace platform

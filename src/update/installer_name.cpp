#include "src/update/installer_name.h"

#include <algorithm>
#include <glib.h>

namespace shell {

namespace {

constexpr std::size_t longest_name = 128;

bool kept(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_';
}

} // namespace

bool has_ending(std::string_view name, std::string_view ending)
{
    return name.size() >= ending.size()
        && g_ascii_strncasecmp(name.data() + name.size() - ending.size(), ending.data(), ending.size()) == 0;
}

std::expected<std::string, std::string_view> clean_installer_name(std::string_view filename)
{
    // Both separators count, whichever system the page thinks it runs on.
    std::size_t last_separator = filename.find_last_of("/\\");
    std::string_view base
        = last_separator == std::string_view::npos ? filename : filename.substr(last_separator + 1);

    std::string name;
    std::ranges::copy_if(base, std::back_inserter(name), kept);
    std::size_t first = name.find_first_not_of('.');
    if (first == std::string::npos)
        name.clear();
    else
        name = name.substr(first, name.find_last_not_of('.') - first + 1);

    if (name.empty() || name.size() > longest_name)
        return std::unexpected(bad_installer_name);
    bool known
        = std::ranges::any_of(INSTALLER_KINDS, [&](std::string_view kind) { return has_ending(name, kind); });
    if (!known)
        return std::unexpected(unsupported_installer_kind);
    return name;
}

} // namespace shell

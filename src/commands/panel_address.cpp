#include "src/commands/panel_address.h"

#include "config/build_settings.h"
#include "platform/url/url.h"

namespace shell {

const std::string& builtin_panel_address()
{
    static const std::string address
        = config::build_settings().web_origin + "/app/worldloom?standalone=1&sv=1.1.0.17";
    return address;
}

std::string choose_panel_address(std::span<const std::string_view> command_line)
{
    const std::string& builtin = builtin_panel_address();
    if (command_line.size() < 2)
        return builtin;
    std::string_view argument = command_line[1];

    auto given = platform::parse_url(argument);
    auto panel = platform::parse_url(builtin);
    if (!given || !panel || !is_panel_host_address(*given, *panel))
        return builtin;
    return std::string(argument);
}

bool is_panel_host_address(const platform::Url& address, const platform::Url& panel)
{
    // Hosts are compared in the parser's serialised form, so "KAVEL.IR" is the panel host and
    // "www.kavel.ir" is not.
    return address.scheme == "https" && address.host && panel.host && *address.host == *panel.host;
}

} // namespace shell

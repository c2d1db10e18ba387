#include "src/main/panel_address.h"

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
    if (!given || !panel || given->scheme != "https")
        return builtin;
    // Hosts are compared in the parser's serialised form (lower case, international names in
    // ASCII), so "KAVEL.IR" is the panel host and "www.kavel.ir" is not. Port, user and the
    // rest of the address may differ.
    if (!given->host || !panel->host || *given->host != *panel->host)
        return builtin;
    return std::string(argument);
}

} // namespace shell

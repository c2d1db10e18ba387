#include "src/commands/panel_address.h"

#include "config/settings/build_settings.h"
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
    if (!given || !panel || !is_instance_panel_address(*given, *panel))
        return builtin;
    // The parser's form, so that every later reader of the address (the first-location test
    // among them, which looks for a lower-case "http") sees what the engine will open.
    return given->href();
}

bool is_panel_origin_address(const platform::Url& address, const platform::Url& panel)
{
    // Hosts are compared in the parser's serialised form, so "KAVEL.IR" is the panel host and
    // "www.kavel.ir" is not. The access rules grant page calls to the web origin's own port
    // only: on any other port every call of the panel would be refused. The parser leaves out a
    // scheme's default port, so "https://kavel.ir:443" is on the built-in origin's port.
    return address.scheme == "https" && address.host && panel.host && *address.host == *panel.host
        && address.port == panel.port;
}

bool is_instance_panel_address(const platform::Url& address, const platform::Url& panel)
{
    // The engine drops credentials from a page's address, so the platform would never see them,
    // and every page script would read them in the panel address.
    return is_panel_origin_address(address, panel) && address.username.empty() && address.password.empty();
}

} // namespace shell

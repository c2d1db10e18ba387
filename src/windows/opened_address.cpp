#include "src/windows/opened_address.h"

#include "src/commands/panel_address.h"

namespace shell {

std::expected<OpenedAddress, std::string> check_opened_address(
    std::string_view address, OpenedIn opened_in, const OpenedAddressRefusals& refusals)
{
    auto panel = platform::parse_url(builtin_panel_address());
    if (!panel)
        return std::unexpected(std::string(refusals.no_panel_address));
    auto opened = platform::parse_url(address);
    if (!opened)
        return std::unexpected(std::string(refusals.bad_address));
    // An instance that would not take the address would silently open the built-in panel in its
    // place, so the command refuses it as it refuses any other host.
    bool passes = opened_in == OpenedIn::OtherInstance ? is_instance_panel_address(*opened, *panel)
                                                       : is_panel_origin_address(*opened, *panel);
    if (!passes)
        return std::unexpected(std::string(refusals.foreign_host));
    return OpenedAddress { std::move(*panel), std::move(*opened) };
}

} // namespace shell

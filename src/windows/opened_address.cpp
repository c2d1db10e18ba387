#include "src/windows/opened_address.h"

#include "src/commands/panel_address.h"

namespace shell {

std::expected<OpenedAddress, std::string> check_opened_address(
    std::string_view address, const OpenedAddressRefusals& refusals)
{
    auto panel = platform::parse_url(builtin_panel_address());
    if (!panel)
        return std::unexpected(std::string(refusals.no_panel_address));
    auto opened = platform::parse_url(address);
    if (!opened)
        return std::unexpected(std::string(refusals.bad_address));
    if (!is_panel_host_address(*opened, *panel))
        return std::unexpected(std::string(refusals.foreign_host));
    return OpenedAddress { std::move(*panel), std::move(*opened) };
}

} // namespace shell

#include "src/commands/own_page.h"

#include "platform/url/url.h"
#include "src/commands/panel_address.h"

namespace shell {

bool is_own_page_address(std::string_view label, std::string_view top_level_address)
{
    // The built-in address is taken every time, also when this run opened another panel
    // address from its command line: both have the same origin by construction.
    auto panel = platform::parse_url(builtin_panel_address());
    if (!panel)
        return false;
    auto page = platform::parse_url(top_level_address);
    return page && is_panel_origin_address(*page, *panel) && label == "main";
}

bool is_own_page(framework::Window& window)
{
    auto address = window.url();
    return address && is_own_page_address(window.label(), *address);
}

} // namespace shell

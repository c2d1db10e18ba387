#include "src/shell/main_window.h"

#include "platform/url/url.h"
#include "src/shell/main_window_scripts.h"
#include "src/signin/signin_wall_script.h"

namespace shell {

bool is_web_address(std::string_view address)
{
    return address.starts_with("http");
}

std::expected<framework::WindowLocation, std::string> first_location(std::string_view start_address)
{
    if (!is_web_address(start_address))
        return framework::WindowLocation::app("index.html");
    auto url = platform::parse_url(start_address);
    if (!url)
        return std::unexpected(std::string(platform::url_error_text(url.error())));
    return framework::WindowLocation::external(url->href());
}

framework::WindowOptions main_window_options(framework::WindowLocation location, const MainWindowTexts& texts)
{
    framework::WindowOptions options;
    options.label = "main";
    options.location = std::move(location);
    options.title = texts.title;
    options.inner_size = { 1280, 800 };
    options.min_inner_size = framework::Size { 480, 360 };
    options.maximized = true;
    // The gate shows the window once the page has decided what the user may see.
    options.visible = false;
    options.start_scripts = {
        bridge_start_script(texts.panel_address, texts.boot_language),
        signin_wall_start_script(texts.title),
    };
    return options;
}

} // namespace shell

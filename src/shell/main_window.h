#pragma once

// The main window `main`: what it opens first and the options it is made with.

#include "framework/window.h"

#include <expected>
#include <string>
#include <string_view>

namespace shell {

// Any thread. True when `address` begins with the exact bytes "http", lower case: the main
// window then opens it as a web page, and only such a panel address gets the offline page.
// Anything else (empty, "HTTPS://…", a file name) stands for the application's own page.
bool is_web_address(std::string_view address);

// Any thread. A web address (is_web_address) is opened as an external address (in the URL
// parser's serialisation); anything else opens the built-in page "index.html". The error is
// the parser's, for an "http" address that does not parse.
std::expected<framework::WindowLocation, std::string> first_location(std::string_view start_address);

struct MainWindowTexts {
    std::string title;
    std::string panel_address;
    std::string boot_language;
};

// Any thread. The options of the main window: hidden, maximized, 1280 by 800 with a minimum
// of 480 by 360, and its two start scripts.
framework::WindowOptions main_window_options(
    framework::WindowLocation location, const MainWindowTexts& texts);

} // namespace shell

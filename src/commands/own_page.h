#pragma once

// The test by which commands make sure that their caller is the main window showing a page of
// the panel's origin over HTTPS, and not some other window or a page that strayed elsewhere.

#include "framework/window.h"

#include <string_view>

namespace shell {

// Any thread. True when `label` is exactly "main" and `top_level_address` is an https address
// of the built-in panel address's origin: the same host after normalisation and the same port
// (user, path, query and fragment do not count).
bool is_own_page_address(std::string_view label, std::string_view top_level_address);

// Main thread (it reads the web view's current address). The same test for a calling window.
bool is_own_page(framework::Window& window);

} // namespace shell

#pragma once

// The application context: everything the framework needs to know about the application at
// start, fixed when the program is built and assembled once per process.

#include "framework/access/access_rules.h"
#include "framework/config/app_config.h"
#include "framework/config/embedded_assets.h"
#include "framework/config/package_info.h"
#include "framework/config/window_icon.h"

#include <string_view>
#include <vector>

namespace framework::config {

// Made once before the event loop starts, moved into the framework's application, and never
// changed afterwards. It has no application icon and no tray icon.
struct AppContext {
    // Identity and switches; the setup step reads the product name, the publisher and the
    // identifier again through the running application.
    AppConfig config;
    // Name, parsed version, authors, description and code name, for the core services.
    PackageInfo package_info;
    // Which command a page of which origin in which window may call; consulted on every call.
    access::AccessRules access_rules;
    // The icon of every window of the application, borrowed from static data.
    WindowIcon default_window_icon;
    // The files of the application's own origin, served by the framework's asset scheme.
    EmbeddedAssets assets;
    // Scripts the framework adds to every frame of every web view at document start, before any
    // page script, because config.global_host_api is on. Borrowed from static data.
    std::vector<std::string_view> global_page_scripts;

    bool operator==(const AppContext&) const = default;
};

} // namespace framework::config

#pragma once

// The application's configuration as the framework reads it. The program reads no settings
// file: the values are fixed when it is built and assembled once by build_app_context().

#include <optional>
#include <string>
#include <vector>

namespace framework::config {

struct BundleConfig {
    // The publisher's name, the first part of the installer's registry key when set.
    std::optional<std::string> publisher;
    // Installer and executable icons, as paths inside the project.
    std::vector<std::string> icons;

    bool operator==(const BundleConfig&) const = default;
};

struct AppConfig {
    // The product's name: the second part of the installer's registry key, and what the
    // framework's core services report as the application's name.
    std::optional<std::string> product_name;
    // The version text that the package information's version is parsed from.
    std::string version;
    // Reverse-domain identifier. The web engine's per-user data folders are named after it, and
    // its second dot-separated part stands in for an unset publisher in the registry key.
    std::string identifier;
    BundleConfig bundle;
    // The folder, relative to config/, whose files became the built-in assets. Build time only.
    std::string frontend_folder;
    // A content-security policy the framework would add to the pages it serves; none here.
    std::optional<std::string> content_security_policy;
    // When on, every page gets a script that freezes the global object prototype.
    bool freeze_prototype = false;
    // When on, every web view gets the context's global page scripts, so the host API exists as
    // a page global before any page script runs.
    bool global_host_api = false;

    // The configuration declares no windows: every window is made by the program's own code.

    bool operator==(const AppConfig&) const = default;
};

} // namespace framework::config

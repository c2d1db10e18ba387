/*
 * Assembles the application context from constants, the access rules and the assets handed in by
 * the caller. The name and version constants feed both the configuration and the package details,
 * which keeps the two in step: the version goes into the first as text and into the second parsed.
 * A version text that does not parse ends the process before any context is returned.
 */
#include "config/build_app_context.h"

#include "config/build_access_rules.h"
#include "embedded_asset_files.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace config {

// The context is made of the framework's configuration types throughout.
using namespace framework::config;

namespace {

constexpr std::string_view product_name = "Kavel-worldloom";
// Has to stay a semantic version, since package_version() aborts on anything else.
constexpr std::string_view version_text = "1.1.0";

SemVer package_version()
{
    auto version = parse_semver(version_text);
    // The text is a constant of the program: a failure here is a broken build, not a condition
    // that a run could meet.
    if (!version) {
        std::fputs("the package version is not a semantic version\n", stderr);
        std::abort();
    }
    return *std::move(version);
}

} // namespace

AppContext build_app_context(EmbeddedAssets assets)
{
    // Designated initialisers must follow the order in which the fields are declared, or this does
    // not compile.
    AppConfig app_config {
        .product_name = std::string(product_name),
        .version = std::string(version_text),
        .identifier = "io.kavel.desktop.worldloom",
        .bundle = {
            .publisher = std::nullopt,
            .icons = {
                "desktop-icons/32x32.png",
                "desktop-icons/128x128.png",
                "desktop-icons/128x128@2x.png",
                "desktop-icons/icon.png",
                "desktop-icons/icon.ico",
            },
        },
        .frontend_folder = "../dist-stub",
        .content_security_policy = std::nullopt,
        .freeze_prototype = false,
        .global_host_api = true,
    };

    PackageInfo package_info {
        .name = std::string(product_name),
        .version = package_version(),
        .authors = "Kavel",
        .description = "Kavel desktop standalone \u2014 worldloom",
        .code_name = "kavel_worldloom",
    };

    // Both locals and `assets` are moved from here, so nothing after this may read them.
    return AppContext {
        .config = std::move(app_config),
        .package_info = std::move(package_info),
        .access_rules = build_access_rules(),
        .default_window_icon = default_window_icon(),
        .assets = std::move(assets),
        .global_page_scripts = { embedded::host_api_js },
    };
}

} // namespace config

/*
 * Checks which registry keys the installer's names lead to, by passing a configuration to
 * installer_registry_keys and comparing the whole list, order included. The first test takes the
 * built-in configuration, the second a table of made-up ones.
 */
#include "config/build_app_context.h"
#include "config/builtin_assets.h"
#include "config/installer_registry_keys.h"

#include <gtest/gtest.h>

namespace config {
namespace {

using framework::config::AppConfig;

TEST(InstallerRegistryKeys, BuiltInConfigurationUsesTheIdentifiersSecondPart)
{
    const auto context = build_app_context(builtin_assets());
    EXPECT_EQ(installer_registry_keys(context.config),
        std::vector<std::string> { "HKCU\\Software\\kavel\\Kavel-worldloom" });
}

TEST(InstallerRegistryKeys, PublisherFirstThenIdentifier)
{
    // The identifier gives its second dot-separated part: "io.kavel.x" gives "kavel", "io..x"
    // gives an empty part and so two backslashes in a row, and "worldloom" has none and adds no
    // key. A missing product name leaves the key ending in its backslash.
    const struct {
        const char* name;
        std::optional<std::string> product_name;
        std::optional<std::string> publisher;
        std::string identifier;
        std::vector<std::string> expected;
    } cases[] = {
        { "publisher set", "P", "Acme", "io.kavel.x",
            { "HKCU\\Software\\Acme\\P", "HKCU\\Software\\kavel\\P" } },
        { "no dot, no publisher", "P", std::nullopt, "worldloom", {} },
        { "no dot, publisher", "P", "Acme", "worldloom", { "HKCU\\Software\\Acme\\P" } },
        { "two parts", "P", std::nullopt, "io.kavel", { "HKCU\\Software\\kavel\\P" } },
        { "empty second part", "P", std::nullopt, "io..x", { "HKCU\\Software\\\\P" } },
        { "no product name", std::nullopt, std::nullopt, "io.kavel.x", { "HKCU\\Software\\kavel\\" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new configuration for each row, so that no value carries over from the row before.
        AppConfig app_config;
        app_config.product_name = c.product_name;
        app_config.bundle.publisher = c.publisher;
        app_config.identifier = c.identifier;
        EXPECT_EQ(installer_registry_keys(app_config), c.expected);
    }
}

} // namespace
} // namespace config

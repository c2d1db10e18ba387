/*
 * Builds the per-user registry keys for a product: first one under the publisher, if there is one,
 * then one under the second dot-separated part of the identifier.
 */
#include "config/installer_registry_keys.h"

#include <string_view>

namespace config {

namespace {

std::string registry_key(std::string_view first, std::string_view product_name)
{
    std::string key = "HKCU\\Software\\";
    key += first;
    key += '\\';
    key += product_name;
    return key;
}

} // namespace

std::vector<std::string> installer_registry_keys(const framework::config::AppConfig& config)
{
    const std::string_view product_name = config.product_name ? *config.product_name : std::string_view {};
    std::vector<std::string> keys;
    if (config.bundle.publisher)
        keys.push_back(registry_key(*config.bundle.publisher, product_name));
    const std::string_view identifier = config.identifier;
    // "io.kavel.desktop.worldloom" gives "kavel". With a single dot the inner find() returns npos
    // and substr() takes all the rest; with no dot no key is added.
    if (const auto dot = identifier.find('.'); dot != std::string_view::npos) {
        const auto after = identifier.substr(dot + 1);
        keys.push_back(registry_key(after.substr(0, after.find('.')), product_name));
    }
    return keys;
}

} // namespace config

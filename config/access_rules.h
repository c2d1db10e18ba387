#pragma once

// The built-in access rules: which window, web view and origin may call which command.

namespace config {

struct AccessRules {
    bool operator==(const AccessRules&) const = default;
};

// Builds the manifests, the allow-list and the deny-list, parsing every pattern once.
AccessRules build_access_rules();

} // namespace config

#pragma once

// The package's identity as the framework's core services report it.

#include "framework/config/semver.h"

#include <string>
#include <string_view>

namespace framework::config {

struct PackageInfo {
    std::string name;
    SemVer version;
    // These three stay in static data and are borrowed.
    std::string_view authors;
    std::string_view description;
    // The package's name in code, letters, digits and "_" only.
    std::string_view code_name;

    bool operator==(const PackageInfo&) const = default;
};

} // namespace framework::config

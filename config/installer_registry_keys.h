#pragma once

// Where the installer saved the language the user chose, under the current user's software key.

#include "framework/config/app_config.h"

#include <string>
#include <vector>

namespace config {

// Any thread. The keys "HKCU\Software\<first>\<product name>" to try, in order: first the
// configured publisher, when there is one, then the identifier's second dot-separated part, when
// the identifier has a dot. An unset product name counts as the empty text.
std::vector<std::string> installer_registry_keys(const framework::config::AppConfig& config);

} // namespace config

#pragma once

// The program's own assets: the files of its own origin, built into it.

#include "framework/config/embedded_assets.h"

namespace config {

// Any thread. The placeholder page "/index.html" alone.
framework::config::EmbeddedAssets builtin_assets();

} // namespace config

#pragma once

// This program's application context, assembled from the values fixed when it is built.

#include "framework/config/app_context.h"

namespace config {

// Any thread; start-up runs it once on a thread of its own. `assets` is the built-in asset
// provider that start-up makes (builtin_assets()). Every run gives an equal context: nothing
// here reads a file, the network or the environment.
framework::config::AppContext build_app_context(framework::config::EmbeddedAssets assets);

} // namespace config

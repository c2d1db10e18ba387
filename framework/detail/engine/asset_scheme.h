#pragma once

// The application's own origin: app://localhost/<path> serves the built-in asset table. Pages
// from it are the local origin of the access rules.

#include <memory>
#include <string>
#include <string_view>

namespace framework::detail {

struct AppShared;

inline constexpr std::string_view app_scheme = "app";
inline constexpr std::string_view app_origin = "app://localhost";

// The address of an asset path ("index.html" or "/index.html").
std::string app_address(std::string_view path);

// Main thread, once per application.
void register_asset_scheme(const std::shared_ptr<AppShared>& app);

} // namespace framework::detail

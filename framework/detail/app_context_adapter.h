#pragma once

// The one place where the framework reads the application context and asks the access rules.
// Everything else in the framework goes through these functions, so that a change of the
// context's shape touches this file only.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if __has_include("config/app_context.h")
#include "config/app_context.h"
#define FRAMEWORK_HAS_APP_CONTEXT 1
#else
#include "config/access_rules.h"

#include <functional>
#include <memory>

namespace config {

// Interim shapes, used until the configuration provides its own.
struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::optional<std::string> publisher;
};

struct PackageInfo {
    std::string name;
    std::string version;
};

struct AssetProvider {
    std::function<std::optional<std::vector<std::uint8_t>>(std::string_view path)> lookup;
};

struct AppContext {
    AppConfig config;
    PackageInfo package_info;
    AccessRules access_rules;
    std::span<const std::uint8_t> default_window_icon;
    AssetProvider assets;
    std::vector<std::string_view> global_page_scripts;
};

} // namespace config
#endif

#if __has_include("config/framework_commands.h")
#include "config/access_rules.h"
#include "config/framework_commands.h"
#define FRAMEWORK_HAS_ACCESS_CHECK 1
#else
namespace config {

struct AccessEntry { };

struct CallOrigin {
    enum class Kind { Local, Remote };
    Kind kind;
    std::string_view address;
};

} // namespace config
#endif

namespace framework::detail {

const std::string& product_name(const config::AppContext& context);
const std::string& version(const config::AppContext& context);
const std::string& identifier(const config::AppContext& context);
std::span<const std::uint8_t> default_window_icon(const config::AppContext& context);
std::optional<std::vector<std::uint8_t>> lookup_asset(
    const config::AppContext& context, std::string_view path);
std::vector<std::string_view> global_page_scripts(const config::AppContext& context);

// The access check of one page call: the granting entries, or the refusal text.
std::expected<std::span<const config::AccessEntry>, std::string> check_call_access(
    const config::AppContext& context, std::string_view command, std::string_view window_label,
    std::string_view webview_label, const config::CallOrigin& origin);

} // namespace framework::detail

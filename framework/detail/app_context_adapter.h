#pragma once

// The one place where the framework reads the application context and asks the access rules.
// Everything else in the framework goes through these functions, so that a change of the
// context's shape touches this file only. Any thread: the context is read-only once built.

#include "framework/access/access_check.h"
#include "framework/config/app_context.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace framework::detail {

// The product's name, or the package's name when the configuration names no product.
std::string product_name(const config::AppContext& context);
const std::string& version(const config::AppContext& context);
const std::string& identifier(const config::AppContext& context);

struct IconPixels {
    std::span<const std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};
IconPixels default_window_icon(const config::AppContext& context);

std::optional<std::string> lookup_asset(const config::AppContext& context, std::string_view path);

// The scripts every frame receives: none unless the configuration turns the host API on.
std::vector<std::string_view> global_page_scripts(const config::AppContext& context);

// The access check of one page call: the granting entries, or the refusal text.
std::expected<std::span<const access::AccessEntry>, std::string> check_call_access(
    const config::AppContext& context, std::string_view command, std::string_view window_label,
    std::string_view webview_label, const access::CallOrigin& origin);

} // namespace framework::detail

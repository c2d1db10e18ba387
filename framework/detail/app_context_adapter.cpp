#include "framework/detail/app_context_adapter.h"

namespace framework::detail {

std::string product_name(const config::AppContext& context)
{
    return context.config.product_name.value_or(context.package_info.name);
}

const std::string& version(const config::AppContext& context)
{
    return context.config.version;
}

const std::string& identifier(const config::AppContext& context)
{
    return context.config.identifier;
}

IconPixels default_window_icon(const config::AppContext& context)
{
    const auto& icon = context.default_window_icon;
    return { icon.rgba, static_cast<int>(icon.width), static_cast<int>(icon.height) };
}

std::optional<std::string> lookup_asset(const config::AppContext& context, std::string_view path)
{
    return context.assets.lookup(path);
}

std::vector<std::string_view> global_page_scripts(const config::AppContext& context)
{
    if (!context.config.global_host_api)
        return {};
    return { context.global_page_scripts.begin(), context.global_page_scripts.end() };
}

std::expected<std::span<const access::AccessEntry>, std::string> check_call_access(
    const config::AppContext& context, std::string_view command, std::string_view window_label,
    std::string_view webview_label, const access::CallOrigin& origin)
{
    return access::check_access(context.access_rules, command, window_label, webview_label, origin);
}

} // namespace framework::detail

#include "framework/detail/app_context_adapter.h"

#include "framework/detail/text.h"

namespace framework::detail {

const std::string& product_name(const config::AppContext& context)
{
    return context.config.product_name;
}

const std::string& version(const config::AppContext& context)
{
    return context.config.version;
}

const std::string& identifier(const config::AppContext& context)
{
    return context.config.identifier;
}

std::span<const std::uint8_t> default_window_icon(const config::AppContext& context)
{
    return context.default_window_icon;
}

std::optional<std::vector<std::uint8_t>> lookup_asset(
    const config::AppContext& context, std::string_view path)
{
    if (!context.assets.lookup)
        return std::nullopt;
    return context.assets.lookup(path);
}

std::vector<std::string_view> global_page_scripts(const config::AppContext& context)
{
    return { context.global_page_scripts.begin(), context.global_page_scripts.end() };
}

std::expected<std::span<const config::AccessEntry>, std::string> check_call_access(
    const config::AppContext& context, std::string_view command, std::string_view window_label,
    std::string_view webview_label, const config::CallOrigin& origin)
{
#ifdef FRAMEWORK_HAS_ACCESS_CHECK
    return config::check_access(context.access_rules, command, window_label, webview_label, origin);
#else
    // Until the rules can be asked, only a call whose origin is known passes.
    (void)context;
    (void)window_label;
    (void)webview_label;
    static const config::AccessEntry any_entry;
    if (origin.kind == config::CallOrigin::Kind::Local || origin.address.starts_with("https://")
        || origin.address.starts_with("http://"))
        return std::span<const config::AccessEntry>(&any_entry, 1);
    return std::unexpected(detail::concat("Command ", command, " not allowed by ACL"));
#endif
}

} // namespace framework::detail

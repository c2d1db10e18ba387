#include "framework/command_args.h"
#include "framework/core/commands.h"
#include "platform/expected/try.h"

namespace framework::detail {

namespace {

using nlohmann::json;

std::expected<Window, std::string> target_webview_window(const CommandCall& call)
{
    return labelled_or_calling_window(call, "webview");
}

CommandResult get_all_webviews(CommandCall& call)
{
    json views = json::array();
    for (const auto& window : call.app.windows())
        views.push_back({ { "label", window.label() }, { "windowLabel", window.label() } });
    return views;
}

CommandResult toggle_devtools(CommandCall& call)
{
    auto window = TRY(target_webview_window(call));
    TRY(window.toggle_devtools());
    return nullptr;
}

template <bool Position> CommandResult placement(CommandCall& call)
{
    auto window = TRY(target_webview_window(call));
    auto shot = TRY(window.snapshot());
    if constexpr (Position)
        return json { { "x", shot.webview_position.x }, { "y", shot.webview_position.y } };
    else
        return json { { "width", shot.webview_size.width }, { "height", shot.webview_size.height } };
}

constexpr CoreCommand commands[] = {
    { "webview", "get_all_webviews", get_all_webviews },
    { "webview", "internal_toggle_devtools", toggle_devtools },
    { "webview", "webview_position", placement<true> },
    { "webview", "webview_size", placement<false> },
};

} // namespace

std::span<const CoreCommand> webview_commands()
{
    return commands;
}

} // namespace framework::detail

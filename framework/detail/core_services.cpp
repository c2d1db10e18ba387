#include "framework/detail/core_services.h"

#include "config/framework_commands.h"
#include "framework/command_args.h"
#include "framework/detail/app_core.h"
#include "framework/detail/core_commands.h"
#include "framework/detail/event_hub.h"
#include "framework/detail/text.h"

#include <map>
#include <string>
#include <string_view>

namespace framework::detail {

namespace {

using Handler = CoreHandler;

std::expected<std::string, std::string> read_event_name(const CommandCall& call)
{
    auto event = read_string(call, "event");
    if (!event)
        return event;
    if (!is_valid_event_name(*event))
        return std::unexpected(std::string("invalid event name"));
    return event;
}

CommandResult event_listen(CommandCall& call)
{
    auto event = read_event_name(call);
    if (!event)
        return std::unexpected(event.error());
    auto handler = read_u64(call, "handler");
    if (!handler)
        return std::unexpected(handler.error());
    call.app.core()->events.add_page_listener(call.webview.label, *event, *handler);
    return *handler;
}

CommandResult event_unlisten(CommandCall& call)
{
    auto event = read_event_name(call);
    if (!event)
        return std::unexpected(event.error());
    auto handler = read_optional_u64(call, "eventId");
    if (!handler)
        return std::unexpected(handler.error());
    if (*handler)
        call.app.core()->events.remove_page_listener(call.webview.label, *event, **handler);
    return nullptr;
}

nlohmann::json payload_of(const CommandCall& call)
{
    const auto* body = call.body.json();
    if (!body || !body->is_object() || !body->contains("payload"))
        return nullptr;
    return (*body)["payload"];
}

CommandResult event_emit(CommandCall& call)
{
    auto event = read_event_name(call);
    if (!event)
        return std::unexpected(event.error());
    call.app.emit(*event, payload_of(call));
    return nullptr;
}

CommandResult event_emit_to(CommandCall& call)
{
    auto event = read_event_name(call);
    if (!event)
        return std::unexpected(event.error());
    // The target is a label, or an object that carries one.
    const auto& body = *call.body.json();
    std::string target;
    if (auto found = body.find("target"); found != body.end()) {
        if (found->is_string())
            target = found->get<std::string>();
        else if (found->is_object() && found->contains("label") && (*found)["label"].is_string())
            target = (*found)["label"].get<std::string>();
    }
    if (target.empty())
        call.app.emit(*event, payload_of(call));
    else
        call.app.emit_to(target, *event, payload_of(call));
    return nullptr;
}

CommandResult app_name(CommandCall& call)
{
    return product_name(call.app.core()->context);
}

CommandResult app_version(CommandCall& call)
{
    return version(call.app.core()->context);
}

CommandResult app_identifier(CommandCall& call)
{
    return identifier(call.app.core()->context);
}

CommandResult app_framework_version(CommandCall&)
{
    return std::string(framework_version());
}

CommandResult app_bundle_type(CommandCall&)
{
    // The package type is not known to a program started from a build folder.
    return nullptr;
}

CommandResult app_supports_multiple_windows(CommandCall&)
{
    return true;
}

CommandResult app_listener(CommandCall&)
{
    // The application events these listeners are for do not occur on desktops.
    return nullptr;
}

constexpr CoreCommand event_and_app[] = {
    { "event", "listen", event_listen },
    { "event", "unlisten", event_unlisten },
    { "event", "emit", event_emit },
    { "event", "emit_to", event_emit_to },
    { "app", "name", app_name },
    { "app", "version", app_version },
    { "app", "identifier", app_identifier },
    { "app", "framework_version", app_framework_version },
    { "app", "bundle_type", app_bundle_type },
    { "app", "supports_multiple_windows", app_supports_multiple_windows },
    { "app", "register_listener", app_listener },
    { "app", "remove_listener", app_listener },
};

// Keyed "plugin:<service>|<command>". Only commands that the table names are routed, so the
// name a page calls is the name the access rules admit.
const std::map<std::string, Handler, std::less<>>& routes()
{
    static const auto table = [] {
        std::map<std::string, Handler, std::less<>> made;
        for (const auto& service : config::framework_services()) {
            for (const auto& command : service.commands) {
                for (auto installed : { std::span<const CoreCommand>(event_and_app), path_commands(),
                         window_commands(), webview_commands(), image_commands(), menu_commands() }) {
                    for (const auto& handled : installed) {
                        if (handled.service == service.name && handled.command == command.name)
                            made.emplace(concat("plugin:", service.name, "|", command.name), handled.handler);
                    }
                }
            }
        }
        return made;
    }();
    return table;
}

} // namespace

void handle_core_command(CommandCall& call)
{
    auto found = routes().find(call.name);
    if (found == routes().end()) {
        call.reply.reject(command_not_found(call.name));
        return;
    }
    // A service that throws (a member of the wrong type read by nlohmann, say) still answers:
    // the page's promise must settle, with the library's own words for what went wrong.
    CommandResult result;
    try {
        result = found->second(call);
    } catch (const std::exception& error) {
        result = std::unexpected(std::string(error.what()));
    }
    call.reply.send(std::move(result));
}

} // namespace framework::detail

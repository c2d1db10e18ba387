// The event service: pages listen to events, stop listening, and emit them to every listener or
// to one web view.

#include "framework/command_args.h"
#include "framework/core/commands.h"
#include "framework/detail/app_shared.h"
#include "framework/detail/event_hub.h"
#include "platform/expected/try.h"

namespace framework::detail {

namespace {

// The shared first step of the four commands, so that a malformed name reaches neither the
// listener table nor an emit.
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
    auto event = TRY(read_event_name(call));
    auto handler = TRY(read_u64(call, "handler"));
    // The listener is filed under the calling web view's label, and the page's own handler number
    // is returned as the id. The page passes that number back as `eventId` to unlisten.
    call.app.shared()->events.add_page_listener(call.webview.label, event, handler);
    return handler;
}

CommandResult event_unlisten(CommandCall& call)
{
    auto event = TRY(read_event_name(call));
    auto handler = TRY(read_optional_u64(call, "eventId"));
    // Without an id nothing is removed, and the call still succeeds.
    if (handler)
        call.app.shared()->events.remove_page_listener(call.webview.label, event, *handler);
    return nullptr;
}

// A call without a payload emits null, so emitting needs no payload argument.
nlohmann::json payload_of(const CommandCall& call)
{
    const auto* body = call.body.json();
    if (!body || !body->is_object() || !body->contains("payload"))
        return nullptr;
    return (*body)["payload"];
}

CommandResult event_emit(CommandCall& call)
{
    auto event = TRY(read_event_name(call));
    call.app.emit(event, payload_of(call));
    return nullptr;
}

CommandResult event_emit_to(CommandCall& call)
{
    auto event = TRY(read_event_name(call));
    // The target is a label, or an object that carries one.
    const auto& body = *call.body.json();
    // Both "main" and {"label": "main"} give the target "main". Any other shape leaves it empty.
    std::string target;
    if (auto found = body.find("target"); found != body.end()) {
        if (found->is_string())
            target = found->get<std::string>();
        else if (found->is_object() && found->contains("label") && (*found)["label"].is_string())
            target = (*found)["label"].get<std::string>();
    }
    // With no label found the event goes out as event_emit sends it, not to a single web view.
    if (target.empty())
        call.app.emit(event, payload_of(call));
    else
        call.app.emit_to(target, event, payload_of(call));
    return nullptr;
}

constexpr CoreCommand commands[] = {
    { "event", "listen", event_listen },
    { "event", "unlisten", event_unlisten },
    { "event", "emit", event_emit },
    { "event", "emit_to", event_emit_to },
};

} // namespace

std::span<const CoreCommand> event_commands()
{
    return commands;
}

} // namespace framework::detail

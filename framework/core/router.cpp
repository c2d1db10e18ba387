#include "framework/core/router.h"

#include "framework/access/framework_commands.h"
#include "framework/core/commands.h"
#include "framework/detail/call_errors.h"
#include "framework/detail/concat.h"

#include <map>
#include <string>
#include <string_view>

namespace framework::detail {

namespace {

using Handler = CoreHandler;

// Keyed "plugin:<service>|<command>". Only commands that the table names are routed, so the
// name a page calls is the name the access rules admit.
const std::map<std::string, Handler, std::less<>>& routes()
{
    static const auto table = [] {
        std::map<std::string, Handler, std::less<>> made;
        for (const auto& service : access::framework_services()) {
            for (const auto& command : service.commands) {
                for (auto installed : { event_commands(), app_commands(), path_commands(), window_commands(),
                         webview_commands(), image_commands(), menu_commands() }) {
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

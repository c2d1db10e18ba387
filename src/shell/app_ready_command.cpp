/*
 * Replies once on each path: no calling window, a page that is not the shell's own, or success.
 */
#include "src/shell/app_ready_command.h"

#include "src/commands/own_page.h"

namespace shell {

void kavel_app_ready(framework::CommandCall& call)
{
    auto window = framework::calling_window(call);
    if (!window) {
        call.reply.reject(window.error());
        return;
    }
    // Both the window label and its current address must match.
    if (!is_own_page(*window)) {
        call.reply.reject("ready: not the application's own page");
        return;
    }
    call.reply.resolve(nullptr);
}

} // namespace shell

#include "framework/command_call.h"

#include "framework/detail/ipc_scheme.h"
#include "framework/detail/main_thread.h"

#include <utility>

namespace framework {

Reply::Reply(std::shared_ptr<detail::PendingReply> pending)
    : m_pending(std::move(pending))
{
}

bool Reply::send(CommandResult result)
{
    if (!m_pending || m_pending->answered.exchange(true))
        return false;
    auto finish = [pending = m_pending, result = std::move(result)]() {
        WebKitURISchemeRequest* request = std::exchange(pending->request, nullptr);
        if (!request)
            return;
        detail::finish_ipc_request(request, pending->allow_origin, result);
        g_object_unref(request);
    };
    if (detail::on_main_thread())
        finish();
    else
        detail::post_to_main(std::move(finish));
    return true;
}

bool Reply::is_pending() const
{
    return m_pending && !m_pending->answered.load();
}

std::expected<Window, std::string> calling_window(const CommandCall& call)
{
    if (!call.webview.window)
        return std::unexpected(std::string("current webview is not a WebviewWindow"));
    return *call.webview.window;
}

} // namespace framework

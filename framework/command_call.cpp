#include "framework/command_call.h"

#include "framework/detail/ipc/ipc_scheme.h"
#include "framework/detail/json/document.h"
#include "framework/detail/main_thread.h"
#include "platform/glib/owned.h"

#include <utility>

namespace framework {

InvokeBody::InvokeBody()
    : m_value(nlohmann::json::object())
{
}

InvokeBody::InvokeBody(nlohmann::json value)
    : m_value(std::move(value))
{
}

InvokeBody::InvokeBody(Bytes bytes)
    : m_value(std::move(bytes))
{
}

InvokeBody::InvokeBody(std::shared_ptr<const detail::JsonDocument> document)
    : m_value(std::move(document))
{
}

const nlohmann::json* InvokeBody::json() const
{
    if (const auto* value = std::get_if<nlohmann::json>(&m_value))
        return value;
    if (const auto* document = std::get_if<std::shared_ptr<const detail::JsonDocument>>(&m_value))
        return &(*document)->whole();
    return nullptr;
}

const detail::JsonDocument* InvokeBody::document() const
{
    const auto* document = std::get_if<std::shared_ptr<const detail::JsonDocument>>(&m_value);
    return document ? document->get() : nullptr;
}

Reply::Reply(std::shared_ptr<detail::PendingReply> pending)
    : m_pending(std::move(pending))
{
}

bool Reply::send(CommandResult result)
{
    if (!m_pending || m_pending->answered.exchange(true))
        return false;
    auto finish = [pending = m_pending, result = std::move(result)]() {
        auto request = platform::adopt(std::exchange(pending->request, nullptr));
        if (!request)
            return;
        detail::finish_ipc_request(request.get(), pending->allow_origin, result);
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

#include "framework/detail/event_hub.h"

#include <algorithm>

namespace framework::detail {

bool is_valid_event_name(std::string_view name)
{
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '/' || c == ':' || c == '_';
    });
}

namespace {

// JSON text is a valid script literal, and the replace handler keeps a payload with broken
// UTF-8 from throwing.
template <class Json> std::string script_literal(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class Json> std::string deliver_script(std::string_view event, const Json& payload)
{
    return "window.__HOST__&&window.__HOST__.event.__deliver("
        + script_literal(nlohmann::json(std::string(event))) + "," + script_literal(payload) + ");";
}

} // namespace

std::string page_event_script(std::string_view event, const nlohmann::json& payload)
{
    return deliver_script(event, payload);
}

std::string page_event_script(std::string_view event, const nlohmann::ordered_json& payload)
{
    return deliver_script(event, payload);
}

EventListenerId EventHub::listen(std::string event, EventListener listener)
{
    std::lock_guard lock(m_mutex);
    EventListenerId id = m_next_id++;
    m_native.emplace(id, std::pair { std::move(event), std::move(listener) });
    return id;
}

void EventHub::unlisten(EventListenerId id)
{
    std::lock_guard lock(m_mutex);
    m_native.erase(id);
}

std::vector<EventListener> EventHub::native_listeners(std::string_view event) const
{
    std::lock_guard lock(m_mutex);
    std::vector<EventListener> found;
    for (const auto& [id, entry] : m_native) {
        if (entry.first == event)
            found.push_back(entry.second);
    }
    return found;
}

void EventHub::add_page_listener(const std::string& webview, const std::string& event, std::uint64_t handler)
{
    std::lock_guard lock(m_mutex);
    m_page.emplace(webview, event, handler);
}

void EventHub::remove_page_listener(
    const std::string& webview, const std::string& event, std::uint64_t handler)
{
    std::lock_guard lock(m_mutex);
    m_page.erase(std::tuple { webview, event, handler });
}

void EventHub::forget_webview(const std::string& webview)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_page, [&](const auto& entry) { return std::get<0>(entry) == webview; });
}

std::vector<std::string> EventHub::webviews_listening(std::string_view event) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> found;
    for (const auto& [webview, name, handler] : m_page) {
        if (name == event && (found.empty() || found.back() != webview))
            found.push_back(webview);
    }
    return found;
}

bool EventHub::webview_listens(std::string_view webview, std::string_view event) const
{
    std::lock_guard lock(m_mutex);
    return std::ranges::any_of(m_page,
        [&](const auto& entry) { return std::get<0>(entry) == webview && std::get<1>(entry) == event; });
}

} // namespace framework::detail

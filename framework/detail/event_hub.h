#pragma once

// Who listens to which event: native listeners, and the web views whose pages listen.
// Every member may be called from any thread.

#include "framework/application.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace framework::detail {

// Event names are letters, digits and "-", "/", ":", "_", so that a name reads the same in
// every language and log line ("kavel://update-progress" is one).
bool is_valid_event_name(std::string_view name);

// The script that hands one event to the listeners of a page's top-level document.
std::string page_event_script(std::string_view event, const nlohmann::json& payload);
std::string page_event_script(std::string_view event, const nlohmann::ordered_json& payload);

class EventHub {
public:
    EventListenerId listen(std::string event, EventListener listener);
    void unlisten(EventListenerId id);
    std::vector<EventListener> native_listeners(std::string_view event) const;

    void add_page_listener(const std::string& webview, const std::string& event, std::uint64_t handler);
    void remove_page_listener(const std::string& webview, const std::string& event, std::uint64_t handler);
    // A web view's document went away, and its listeners with it.
    void forget_webview(const std::string& webview);
    std::vector<std::string> webviews_listening(std::string_view event) const;
    bool webview_listens(std::string_view webview, std::string_view event) const;

private:
    mutable std::mutex m_mutex;
    EventListenerId m_next_id = 1;
    std::map<EventListenerId, std::pair<std::string, EventListener>> m_native;
    std::set<std::tuple<std::string, std::string, std::uint64_t>, std::less<>>
        m_page; // web view, event, handler
};

} // namespace framework::detail

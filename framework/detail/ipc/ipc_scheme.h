#pragma once

// The transport of page calls: the page's host API posts each call to ipc://localhost/<name>
// with the run's invoke key in a header; the engine adds the calling frame's Origin header,
// which the page cannot set. Answers go back as the response: 200 with the JSON result, or 400
// with the error text as a JSON string.

#include "framework/command_call.h"
#include "platform/glib/owned.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace framework::detail {

struct AppShared;

inline constexpr std::string_view ipc_scheme = "ipc";
inline constexpr std::string_view invoke_key_header = "X-Host-Invoke-Key";

struct PendingReply {
    std::weak_ptr<AppShared> app;
    // One reference, taken and released on the main thread only.
    WebKitURISchemeRequest* request = nullptr;
    std::string allow_origin;
    std::atomic<bool> answered { false };

    PendingReply(std::weak_ptr<AppShared> app, WebKitURISchemeRequest* request, std::string allow_origin);
    ~PendingReply();
};

// Main thread, once per application.
void register_ipc_scheme(const std::shared_ptr<AppShared>& app);

// Main thread. Answers one request and releases it.
void finish_ipc_request(
    WebKitURISchemeRequest* request, const std::string& allow_origin, const CommandResult& result);

} // namespace framework::detail

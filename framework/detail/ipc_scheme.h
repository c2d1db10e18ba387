#pragma once

// The transport of page calls: the page's host API posts each call to ipc://localhost/<name>
// with the run's invoke key in a header; the engine adds the calling frame's Origin header,
// which the page cannot set. Answers go back as the response: 200 with the JSON result, or 400
// with the error text as a JSON string.

#include "framework/command_call.h"
#include "framework/detail/gobject_ptr.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace framework::detail {

struct AppCore;

inline constexpr std::string_view ipc_scheme = "ipc";
inline constexpr std::string_view invoke_key_header = "X-Host-Invoke-Key";

struct PendingReply {
    std::weak_ptr<AppCore> app;
    // One reference, taken and released on the main thread only.
    WebKitURISchemeRequest* request = nullptr;
    std::string allow_origin;
    std::atomic<bool> answered { false };

    PendingReply(std::weak_ptr<AppCore> app, WebKitURISchemeRequest* request, std::string allow_origin);
    ~PendingReply();
};

// Main thread, once per application.
void register_ipc_scheme(const std::shared_ptr<AppCore>& app);

// Main thread. Answers one request and releases it.
void finish_ipc_request(
    WebKitURISchemeRequest* request, const std::string& allow_origin, const CommandResult& result);

// How many never-answered requests are kept at most. Each holds its body inside the engine, so
// a page sending calls without the key could otherwise make the program grow without end.
inline constexpr std::size_t max_parked_requests = 16;

// Main thread. Keeps a request that will never be answered alive, so that its page's promise
// neither settles nor fails: until shutdown, or until `max_parked_requests` newer ones are
// parked, when it is ended with a network error as a call whose connection broke.
void park_request(AppCore& app, GObjectPtr<WebKitURISchemeRequest> request);

// Main thread, at shutdown. Ends every parked request.
void finish_parked_requests(AppCore& app);

} // namespace framework::detail

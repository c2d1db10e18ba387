#pragma once

// Page calls that are never answered (no key, or dropped by their command) are kept for a while,
// so that their pages' promises neither settle nor fail.

#include "platform/glib/owned.h"

#include <cstddef>
#include <webkit2/webkit2.h>

namespace framework::detail {

struct AppShared;

// How many never-answered requests are kept at most. Each holds its body inside the engine, so
// a page sending calls without the key could otherwise make the program grow without end.
inline constexpr std::size_t max_parked_requests = 16;

// Main thread. Keeps a request that will never be answered alive, so that its page's promise
// neither settles nor fails: until shutdown, or until `max_parked_requests` newer ones are
// parked, when it is ended with a network error as a call whose connection broke.
void park_request(AppShared& app, platform::GObjectPtr<WebKitURISchemeRequest> request);

// Main thread, at shutdown. Ends every parked request.
void finish_parked_requests(AppShared& app);

} // namespace framework::detail

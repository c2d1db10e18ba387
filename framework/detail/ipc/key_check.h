#pragma once

// The check of the run's invoke key that every page call must carry, and what becomes of a call
// without it.

#include <string_view>
#include <webkit2/webkit2.h>

namespace framework::detail {

struct AppShared;

// Any thread. Whether `sent` is the run's `key`; it takes as long whatever the first difference.
bool has_invoke_key(std::string_view sent, std::string_view key);

// Main thread. A call without the key gets a line on standard error (as the dropped-call log
// allows) and no answer: its request is parked, its body left unread.
void drop_unkeyed_call(AppShared& app, WebKitURISchemeRequest* request);

} // namespace framework::detail

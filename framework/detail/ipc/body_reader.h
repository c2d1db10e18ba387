#pragma once

// Reading a page call's body. A call whose key was right has its body read whole, without
// blocking the main loop, before it is routed.

#include "platform/glib/owned.h"

#include <cstddef>
#include <cstdint>
#include <gio/gio.h>
#include <memory>
#include <string>
#include <webkit2/webkit2.h>

namespace framework::detail {

struct AppShared;

struct IncomingCall {
    std::shared_ptr<AppShared> app;
    platform::GObjectPtr<WebKitURISchemeRequest> request;
    std::string origin;
    bool raw_bytes = false;
};

// The body as it was read: the bytes, with room after them that the JSON parser may read.
struct BodyText {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

// Main thread. What becomes of a call once its body has been read whole.
using BodyRead = void (*)(IncomingCall incoming, BodyText body);

// Main thread. Reads `body` into one buffer and hands it to `done` with the call; a body that
// cannot be read is answered with a failure instead.
void read_body(IncomingCall incoming, platform::GObjectPtr<GInputStream> body, BodyRead done);

} // namespace framework::detail

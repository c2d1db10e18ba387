#pragma once

// The engine's load errors turned into the web-error statuses that this application's pages see
// on every platform (framework/web_error_status.h). Pure functions, any thread.

#include "framework/web_error_status.h"

#include <gio/gio.h>
#include <string_view>

namespace framework::detail {

// `domain` is the error domain's name, as g_quark_to_string gives it.
WebErrorStatus web_error_status(std::string_view domain, int code);
WebErrorStatus web_error_status(const GError* error);
// A certificate refused during a load.
WebErrorStatus tls_error_status(GTlsCertificateFlags flags);

} // namespace framework::detail

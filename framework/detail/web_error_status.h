#pragma once

// The engine's load errors turned into the web-error statuses that this application's pages see
// on every platform (see LoadFailure in framework/window.h). Pure functions, any thread.

#include <gio/gio.h>
#include <string_view>

namespace framework::detail {

// `domain` is the error domain's name, as g_quark_to_string gives it.
int web_error_status(std::string_view domain, int code);
int web_error_status(const GError* error);
// A certificate refused during a load.
int tls_error_status(GTlsCertificateFlags flags);

} // namespace framework::detail

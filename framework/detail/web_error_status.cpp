/*
 * Maps a failed load, given as a GLib error or as TLS certificate flags, to one small set of
 * status numbers. The error's domain is looked at first, because a code means something only
 * within its domain; that domain's own mapping then picks the number. The GError overload merely
 * unpacks domain and code for the other one. An error without a mapping becomes 0, while
 * certificate flags always end in a certificate status.
 */
#include "framework/detail/web_error_status.h"

#include <webkit2/webkit2.h>

namespace framework::detail {

namespace {

// The numbers go out as plain ints, so changing one changes what callers receive. 3 and 9 are left
// out.
enum Status : int {
    unknown = 0,
    certificate_name_mismatch = 1,
    certificate_expired = 2,
    certificate_revoked = 4,
    certificate_invalid = 5,
    server_unreachable = 6,
    timeout = 7,
    invalid_server_response = 8,
    connection_reset = 10,
    disconnected = 11,
    cannot_connect = 12,
    host_name_not_resolved = 13,
    operation_cancelled = 14,
    redirect_failed = 15,
};

int io_error_status(int code)
{
    switch (code) {
    case G_IO_ERROR_CANCELLED:
        return operation_cancelled;
    case G_IO_ERROR_TIMED_OUT:
        return timeout;
    case G_IO_ERROR_CONNECTION_REFUSED:
        return cannot_connect;
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
        return server_unreachable;
    case G_IO_ERROR_HOST_NOT_FOUND:
        return host_name_not_resolved;
    case G_IO_ERROR_CONNECTION_CLOSED:
        return connection_reset;
    case G_IO_ERROR_NOT_CONNECTED:
        return disconnected;
    case G_IO_ERROR_PROXY_FAILED:
        return cannot_connect;
    default:
        return unknown;
    }
}

// libsoup's session errors, by their numbers (SoupSessionError).
int soup_session_error_status(int code)
{
    switch (code) {
    case 0: // parsing
    case 1: // encoding
        return invalid_server_response;
    case 2: // too many redirects
    case 3: // too many restarts
    case 4: // redirect without location
    case 5: // redirect to a bad address
        return redirect_failed;
    default:
        return unknown;
    }
}

// Compares by name, since a caller may hold only the domain's text. g_quark_to_string gives null
// for quark 0, hence the test before comparing.
bool is_domain(std::string_view domain, GQuark quark)
{
    const char* name = g_quark_to_string(quark);
    return name && domain == name;
}

} // namespace

int web_error_status(std::string_view domain, int code)
{
    if (is_domain(domain, G_IO_ERROR))
        return io_error_status(code);
    if (is_domain(domain, G_RESOLVER_ERROR))
        return code == G_RESOLVER_ERROR_INTERNAL ? unknown : host_name_not_resolved;
    // The codes of this domain do not tell expired from revoked; tls_error_status does that from
    // the flags.
    if (is_domain(domain, G_TLS_ERROR))
        return certificate_invalid;
    if (domain == "soup-session-error-quark")
        return soup_session_error_status(code);
    if (is_domain(domain, WEBKIT_NETWORK_ERROR)) {
        if (code == WEBKIT_NETWORK_ERROR_CANCELLED)
            return operation_cancelled;
        return code == WEBKIT_NETWORK_ERROR_TRANSPORT ? cannot_connect : unknown;
    }
    if (is_domain(domain, WEBKIT_POLICY_ERROR)) {
        // A navigation that became a download or was replaced by another one: nothing failed
        // that a page should report.
        if (code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
            return operation_cancelled;
        return unknown;
    }
    return unknown;
}

int web_error_status(const GError* error)
{
    if (!error)
        return unknown;
    const char* domain = g_quark_to_string(error->domain);
    return web_error_status(domain ? domain : "", error->code);
}

int tls_error_status(GTlsCertificateFlags flags)
{
    // Several flags can be set at once and the first match wins: a certificate both expired and
    // issued for another host gives 1, not 2. Flags without a test here, an unknown issuer for
    // instance, end as 5.
    if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY)
        return certificate_name_mismatch;
    if (flags & G_TLS_CERTIFICATE_EXPIRED)
        return certificate_expired;
    if (flags & G_TLS_CERTIFICATE_REVOKED)
        return certificate_revoked;
    return certificate_invalid;
}

} // namespace framework::detail

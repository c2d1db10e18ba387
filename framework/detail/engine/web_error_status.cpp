#include "framework/detail/engine/web_error_status.h"

#include <webkit2/webkit2.h>

namespace framework::detail {

namespace {

using enum WebErrorStatus;

WebErrorStatus io_error_status(int code)
{
    switch (code) {
    case G_IO_ERROR_CANCELLED:
        return OperationCancelled;
    case G_IO_ERROR_TIMED_OUT:
        return Timeout;
    case G_IO_ERROR_CONNECTION_REFUSED:
        return CannotConnect;
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
        return ServerUnreachable;
    case G_IO_ERROR_HOST_NOT_FOUND:
        return HostNameNotResolved;
    case G_IO_ERROR_CONNECTION_CLOSED:
        return ConnectionReset;
    case G_IO_ERROR_NOT_CONNECTED:
        return Disconnected;
    case G_IO_ERROR_PROXY_FAILED:
        return CannotConnect;
    default:
        return Unknown;
    }
}

// libsoup's session errors, by their numbers (SoupSessionError).
WebErrorStatus soup_session_error_status(int code)
{
    switch (code) {
    case 0: // parsing
    case 1: // encoding
        return InvalidServerResponse;
    case 2: // too many redirects
    case 3: // too many restarts
    case 4: // redirect without location
    case 5: // redirect to a bad address
        return RedirectFailed;
    default:
        return Unknown;
    }
}

bool is_domain(std::string_view domain, GQuark quark)
{
    const char* name = g_quark_to_string(quark);
    return name && domain == name;
}

} // namespace

WebErrorStatus web_error_status(std::string_view domain, int code)
{
    if (is_domain(domain, G_IO_ERROR))
        return io_error_status(code);
    if (is_domain(domain, G_RESOLVER_ERROR))
        return code == G_RESOLVER_ERROR_INTERNAL ? Unknown : HostNameNotResolved;
    if (is_domain(domain, G_TLS_ERROR))
        return CertificateInvalid;
    if (domain == "soup-session-error-quark")
        return soup_session_error_status(code);
    if (is_domain(domain, WEBKIT_NETWORK_ERROR)) {
        if (code == WEBKIT_NETWORK_ERROR_CANCELLED)
            return OperationCancelled;
        return code == WEBKIT_NETWORK_ERROR_TRANSPORT ? CannotConnect : Unknown;
    }
    if (is_domain(domain, WEBKIT_POLICY_ERROR)) {
        // A navigation that became a download or was replaced by another one: nothing failed
        // that a page should report.
        if (code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
            return OperationCancelled;
        return Unknown;
    }
    return Unknown;
}

WebErrorStatus web_error_status(const GError* error)
{
    if (!error)
        return Unknown;
    const char* domain = g_quark_to_string(error->domain);
    return web_error_status(domain ? domain : "", error->code);
}

WebErrorStatus tls_error_status(GTlsCertificateFlags flags)
{
    if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY)
        return CertificateNameMismatch;
    if (flags & G_TLS_CERTIFICATE_EXPIRED)
        return CertificateExpired;
    if (flags & G_TLS_CERTIFICATE_REVOKED)
        return CertificateRevoked;
    return CertificateInvalid;
}

} // namespace framework::detail

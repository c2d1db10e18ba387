/*
 * Checks how engine load errors and TLS certificate flags turn into status numbers, compared as
 * plain integers. The first test builds a real GError for each row, and the second passes the
 * flags directly.
 */
#include "framework/detail/engine/web_error_status.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace {

TEST(WebErrorStatus, EngineErrorsMapOntoPageNumbers)
{
    // Domain and code count together: 12 in an unknown domain gives 0, as do codes with no number
    // of their own, such as permission denied. Different sources can share a number: a cancelled
    // load gives 14 from GIO and from WebKit alike, and a failed name lookup gives 13 from both
    // GIO domains.
    struct {
        GQuark domain;
        int code;
        int expected;
    } cases[] = {
        { G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, 12 },
        { G_IO_ERROR, G_IO_ERROR_TIMED_OUT, 7 },
        { G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, 6 },
        { G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, 6 },
        { G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, 13 },
        { G_IO_ERROR, G_IO_ERROR_CANCELLED, 14 },
        { G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, 10 },
        { G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, 0 },
        { G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, 13 },
        { G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, 13 },
        { G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, 5 },
        { WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, 14 },
        { WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, 0 },
        { WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, 14 },
        { WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, 0 },
        { g_quark_from_static_string("some-other-domain"), 12, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(g_quark_to_string(c.domain)) + " " + std::to_string(c.code));
        GError* error = g_error_new_literal(c.domain, c.code, "x");
        EXPECT_EQ(static_cast<int>(framework::detail::web_error_status(error)), c.expected);
        g_error_free(error);
    }
    // No error at all gives 0, the same number as an error that is not recognised.
    EXPECT_EQ(static_cast<int>(framework::detail::web_error_status(nullptr)), 0);
}

TEST(WebErrorStatus, CertificateFaults)
{
    // When several flags are set, one decides: unknown CA alone is 5 and bad identity alone is 1,
    // and both together give 1.
    struct {
        GTlsCertificateFlags flags;
        int expected;
    } cases[] = {
        { G_TLS_CERTIFICATE_BAD_IDENTITY, 1 },
        { G_TLS_CERTIFICATE_EXPIRED, 2 },
        { G_TLS_CERTIFICATE_REVOKED, 4 },
        { G_TLS_CERTIFICATE_UNKNOWN_CA, 5 },
        { static_cast<GTlsCertificateFlags>(G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY),
            1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(static_cast<int>(framework::detail::tls_error_status(c.flags)), c.expected);
    }
}

} // namespace

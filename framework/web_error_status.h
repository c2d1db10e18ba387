#pragma once

// The web-error statuses that pages of this application see when a navigation fails, numbered
// alike on every platform, so that a page (and whoever reads its report) can tell the cause the
// same way everywhere.

namespace framework {

enum class WebErrorStatus : int {
    Unknown = 0,
    CertificateNameMismatch = 1,
    CertificateExpired = 2,
    CertificateRevoked = 4,
    CertificateInvalid = 5,
    ServerUnreachable = 6,
    Timeout = 7,
    InvalidServerResponse = 8,
    ConnectionAborted = 9,
    ConnectionReset = 10,
    Disconnected = 11,
    CannotConnect = 12,
    HostNameNotResolved = 13,
    // The navigation was replaced by another one, or stopped on purpose.
    OperationCancelled = 14,
    RedirectFailed = 15,
};

} // namespace framework

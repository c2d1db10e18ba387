#pragma once

// Certificates that the web engine trusts besides the system's. The engine (in its network
// process) keeps its own trust store, so an extra certificate is taken in two ways: every
// certificate of the file is allowed up front for the host names and addresses it names itself
// (a self-signed server certificate, used for page and sub-resource loads alike), and a refused
// top-level load whose certificate verifies against one of them is allowed and loaded again.

#include "platform/glib/owned.h"

#include <expected>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace framework::detail {

// Main thread. Reads the PEM file; fails when it cannot be read or holds no certificate.
std::expected<std::vector<platform::GObjectPtr<GTlsCertificate>>, std::string> read_certificates(
    const std::string& path);

// Main thread. Allows each certificate for the names it carries.
void allow_certificates_for_their_names(
    WebKitWebContext* context, const std::vector<platform::GObjectPtr<GTlsCertificate>>& certificates);

// Main thread. True when `certificate` for `host` verifies against one of `trusted`; the
// engine is then told to accept it for that host.
bool accept_if_trusted(WebKitWebContext* context,
    const std::vector<platform::GObjectPtr<GTlsCertificate>>& trusted, GTlsCertificate* certificate,
    const std::string& host);

} // namespace framework::detail

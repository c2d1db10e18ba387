#pragma once

// Product values that differ between the product binary and its test variant. Exactly one of
// build_settings_product.cpp and build_settings_test.cpp is linked into a program.

#include <string>

namespace config {

struct BuildSettings {
    // The platform's web origin, "https://" + host (+ ":" + port in tests), with no trailing slash.
    std::string web_origin;
    // The platform's web host without a port: the panel host.
    std::string web_host;
    // Every subdomain of this domain is one of the maker's own sites.
    std::string maker_domain;
    // The host of the maker's sibling service.
    std::string sibling_host;
    // The credential vault's service name under which the shared sign-in record is kept.
    std::string vault_service;
    // A PEM certificate trusted in addition to the system's; empty in the product.
    std::string extra_ca_file;
    // The maker's company name and legal notice, for the executable's version information.
    std::string company_name;
    std::string legal_notice;
};

// Safe to call from any thread; the value is made once and never changes afterwards.
const BuildSettings& build_settings();

// "https://" + host, with the port of the web origin when it has one, so that origins built
// for the panel host, the sibling host and the maker's subdomains match in tests too.
std::string https_origin_for(const std::string& host);

} // namespace config

#include "config/settings/build_settings.h"

#include <cstdlib>
#include <string_view>

// The test variant reaches only the local platform stand-in: its web origin, the certificate
// that stand-in serves, and a vault service of the test's own come from the environment.

namespace config {

namespace {

std::string env_or(const char* name, std::string_view fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(fallback);
}

// "https://localhost:8443" gives host "localhost" and port suffix ":8443".
struct Authority {
    std::string host;
    std::string port_suffix;
};

Authority split_origin(std::string_view origin)
{
    constexpr std::string_view scheme = "https://";
    if (origin.starts_with(scheme))
        origin.remove_prefix(scheme.size());
    if (auto slash = origin.find('/'); slash != std::string_view::npos)
        origin = origin.substr(0, slash);
    auto colon = origin.rfind(':');
    if (colon == std::string_view::npos || origin.ends_with(']'))
        return { std::string(origin), "" };
    return { std::string(origin.substr(0, colon)), std::string(origin.substr(colon)) };
}

const Authority& authority()
{
    static const Authority value = split_origin(build_settings().web_origin);
    return value;
}

} // namespace

const BuildSettings& build_settings()
{
    static const BuildSettings settings = [] {
        std::string origin = env_or("KAVEL_TEST_WEB_ORIGIN", "https://localhost:8443");
        while (origin.ends_with('/'))
            origin.pop_back();
        std::string host = split_origin(origin).host;
        return BuildSettings {
            .web_origin = origin,
            .web_host = host,
            .maker_domain = host,
            .sibling_host = host,
            .vault_service = env_or("KAVEL_TEST_VAULT_SERVICE", "ir.kavel.desktop.signin.test"),
            .extra_ca_file = env_or("KAVEL_TEST_CA_FILE", ""),
            .company_name = "Kavel",
            .legal_notice = "Copyright (C) Kavel",
        };
    }();
    return settings;
}

std::string https_origin_for(const std::string& host)
{
    return "https://" + host + authority().port_suffix;
}

} // namespace config

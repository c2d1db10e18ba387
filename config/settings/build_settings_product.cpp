/*
 * Supplies the product binary's fixed platform values: one constant record, made on first use, and
 * an origin builder that adds no port because the product's web origin has none.
 */
#include "config/settings/build_settings.h"

namespace config {

const BuildSettings& build_settings()
{
    static const BuildSettings settings {
        .web_origin = "https://kavel.ir",
        .web_host = "kavel.ir",
        .maker_domain = "kavel.ir",
        .sibling_host = "veska.kavel.ir",
        .vault_service = "ir.kavel.desktop.signin",
        .extra_ca_file = "",
        .company_name = "Kavel",
        .legal_notice = "Copyright (C) Kavel",
    };
    return settings;
}

std::string https_origin_for(const std::string& host)
{
    return "https://" + host;
}

} // namespace config

#include "config/builtin_assets.h"

#include "embedded_asset_files.h"

#include <array>

namespace config {

using framework::config::EmbeddedAsset;
using framework::config::EmbeddedAssets;

namespace {

// A local static, so that the table is filled before its first use even when that use comes
// from another file's static initialisation.
std::span<const EmbeddedAsset> builtin_table()
{
    static const std::array table {
        EmbeddedAsset { .key = "/index.html", .brotli_bytes = embedded::index_html_br },
    };
    return table;
}

} // namespace

EmbeddedAssets builtin_assets()
{
    return { .table = builtin_table(), .global_csp_hashes = {}, .page_csp_hashes = {} };
}

} // namespace config

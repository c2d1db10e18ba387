#include "config/embedded_assets.h"

#include "config/brotli_decode.h"
#include "embedded_asset_files.h"

#include <algorithm>
#include <array>

namespace config {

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

std::optional<std::string> EmbeddedAssets::lookup(std::string_view path) const
{
    const auto found = std::ranges::find(table, path, &EmbeddedAsset::key);
    if (found == table.end())
        return std::nullopt;
    return brotli_decode(found->brotli_bytes);
}

bool operator==(const EmbeddedAssets& a, const EmbeddedAssets& b)
{
    return std::ranges::equal(a.table, b.table) && a.global_csp_hashes == b.global_csp_hashes
        && a.page_csp_hashes == b.page_csp_hashes;
}

EmbeddedAssets builtin_assets()
{
    return { .table = builtin_table(), .global_csp_hashes = {}, .page_csp_hashes = {} };
}

} // namespace config

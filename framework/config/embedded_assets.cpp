/*
 * Finds a built-in file by its exact key and decodes it on request, and compares asset sets by
 * content.
 */
#include "framework/config/embedded_assets.h"

#include "framework/config/brotli_decode.h"

#include <algorithm>

namespace framework::config {

std::optional<std::string> EmbeddedAssets::lookup(std::string_view path) const
{
    const auto found = std::ranges::find(table, path, &EmbeddedAsset::key);
    if (found == table.end())
        return std::nullopt;
    // An entry whose bytes do not decode gives nullopt too.
    return brotli_decode(found->brotli_bytes);
}

bool operator==(const EmbeddedAssets& a, const EmbeddedAssets& b)
{
    // std::span has no == of its own, so the operator cannot be defaulted.
    return std::ranges::equal(a.table, b.table) && a.global_csp_hashes == b.global_csp_hashes
        && a.page_csp_hashes == b.page_csp_hashes;
}

} // namespace framework::config

#pragma once

// The built-in assets: files of the application's own origin, kept Brotli-compressed in the
// program and decoded only when one is served.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace framework::config {

// A content-security hash of an inline script or style of a built-in page.
struct CspHash {
    enum class Kind { script, style };
    Kind kind = Kind::script;
    std::string_view value;

    bool operator==(const CspHash&) const = default;
};

struct EmbeddedAsset {
    // The asset's path from the origin's root, beginning with "/", for example "/index.html".
    std::string_view key;
    // The file's bytes in the Brotli format.
    std::string_view brotli_bytes;

    bool operator==(const EmbeddedAsset&) const = default;
};

struct EmbeddedAssets {
    // Borrowed from static data.
    std::span<const EmbeddedAsset> table;
    // Hashes for every page, and for single pages by key. Both empty for the built-in page.
    std::vector<CspHash> global_csp_hashes;
    std::map<std::string, std::vector<CspHash>, std::less<>> page_csp_hashes;

    // Any thread. The decoded bytes of the asset whose key is exactly `path`, or nullopt when
    // there is none. Each call decodes afresh, so nothing decoded is kept in memory.
    std::optional<std::string> lookup(std::string_view path) const;

    friend bool operator==(const EmbeddedAssets& a, const EmbeddedAssets& b);
};

} // namespace framework::config

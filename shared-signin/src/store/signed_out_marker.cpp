#include "shared-signin/src/store/signed_out_marker.h"

#include "platform/files/private_dir.h"
#include "platform/text/unicode_whitespace.h"

#include <charconv>
#include <glib.h>
#include <string>

namespace shared_signin {

namespace {

constexpr const char* marker_file_name = "signed-out-at";

} // namespace

int64_t parse_signed_out_at(std::string_view text)
{
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return 0;
    text = platform::trim_unicode_whitespace(text);
    // from_chars takes a "-" but not a "+"; a "+" followed by another sign is still refused.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-'))
            return 0;
    }
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

int64_t read_signed_out_at(const std::filesystem::path& state_dir)
{
    auto folder = platform::PrivateDir::open(state_dir, platform::CreateMissing::No);
    if (!folder)
        return 0;
    auto text = folder->read(marker_file_name);
    return text ? parse_signed_out_at(*text) : 0;
}

void write_signed_out_at(const std::filesystem::path& state_dir, int64_t value)
{
    if (auto folder = platform::PrivateDir::open(state_dir, platform::CreateMissing::Yes))
        folder->replace(marker_file_name, std::to_string(value) + "\n");
}

} // namespace shared_signin

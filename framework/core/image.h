#pragma once

// Images that pages make and read: RGBA pixels, four bytes each, row after row with no padding.
// Pure functions apart from from_path, which reads the file; any thread.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace framework::detail {

struct RgbaImage {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The pixels as given; their count must be four times width times height.
std::expected<RgbaImage, std::string> image_from_rgba(
    std::vector<std::uint8_t> rgba, std::uint64_t width, std::uint64_t height);
// An encoded image in any format that the image loaders of this system read (PNG, JPEG, ...).
std::expected<RgbaImage, std::string> image_from_bytes(const std::vector<std::uint8_t>& bytes);
std::expected<RgbaImage, std::string> image_from_path(const std::string& path);

} // namespace framework::detail

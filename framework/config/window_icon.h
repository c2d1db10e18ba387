#pragma once

// An RGBA image for a window's icon, borrowed from static data.

#include <cstdint>
#include <span>

namespace framework::config {

struct WindowIcon {
    // 8-bit red, green, blue and alpha per pixel, rows from the top, width * height * 4 bytes.
    std::span<const std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // Icons are equal when they show the same picture, wherever their bytes live.
    friend bool operator==(const WindowIcon& a, const WindowIcon& b);
};

// Any thread. The framework's icon for the application's windows: a 16 by 16 rounded square,
// light lavender with two dark rounded marks, the same picture as desktop-icons/icon.svg.
WindowIcon default_window_icon();

} // namespace framework::config

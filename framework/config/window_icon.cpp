#include "framework/config/window_icon.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace framework::config {

bool operator==(const WindowIcon& a, const WindowIcon& b)
{
    return a.width == b.width && a.height == b.height && std::ranges::equal(a.rgba, b.rgba);
}

namespace {

constexpr std::uint32_t icon_size = 16;

struct Rgb {
    std::uint8_t r, g, b;
};

// The same colours as desktop-icons/icon.svg.
constexpr Rgb ground { 0xf1, 0xec, 0xfb };
constexpr Rgb mark { 0x2e, 0x24, 0x4a };
constexpr Rgb mark_edge { (ground.r + mark.r) / 2, (ground.g + mark.g) / 2, (ground.b + mark.b) / 2 };
constexpr std::uint8_t half_transparent = 0x80;

// The marks are 4 by 4 squares whose corner pixels take the mid colour, which reads as rounded
// at this size: one above and left of the centre, one below and right of it.
constexpr std::array<std::uint32_t, 2> mark_origins { 3, 9 };
constexpr std::uint32_t mark_size = 4;

constexpr bool is_edge(std::uint32_t v)
{
    return v == 0 || v == icon_size - 1;
}
constexpr bool is_next_to_edge(std::uint32_t v)
{
    return v == 1 || v == icon_size - 2;
}

constexpr std::array<std::uint8_t, icon_size * icon_size * 4> draw_icon()
{
    std::array<std::uint8_t, icon_size * icon_size * 4> rgba {};
    for (std::uint32_t y = 0; y < icon_size; ++y) {
        for (std::uint32_t x = 0; x < icon_size; ++x) {
            Rgb colour = ground;
            for (std::uint32_t origin : mark_origins) {
                const bool inside
                    = x >= origin && x < origin + mark_size && y >= origin && y < origin + mark_size;
                if (!inside)
                    continue;
                const bool corner = (x == origin || x == origin + mark_size - 1)
                    && (y == origin || y == origin + mark_size - 1);
                colour = corner ? mark_edge : mark;
            }
            // The square's own corners are rounded off the same way: the corner pixel is left
            // out and its two neighbours on the edge are half covered.
            std::uint8_t alpha = 0xff;
            if (is_edge(x) && is_edge(y))
                alpha = 0;
            else if ((is_edge(x) && is_next_to_edge(y)) || (is_next_to_edge(x) && is_edge(y)))
                alpha = half_transparent;
            const std::size_t at = (std::size_t { y } * icon_size + x) * 4;
            rgba[at] = colour.r;
            rgba[at + 1] = colour.g;
            rgba[at + 2] = colour.b;
            rgba[at + 3] = alpha;
        }
    }
    return rgba;
}

constexpr auto icon_pixels = draw_icon();

} // namespace

WindowIcon default_window_icon()
{
    return { .rgba = icon_pixels, .width = icon_size, .height = icon_size };
}

} // namespace framework::config

/*
 * Reads single pixels out of the default window icon and checks its shape and colours. The first
 * test fixes the size and then the alpha of every pixel, the second samples a few points to tell
 * the light ground from the dark marks. Both go through one pixel reader that does no bounds
 * check, so the size is asserted before the full scan.
 */
#include "framework/config/window_icon.h"

#include <gtest/gtest.h>

namespace framework::config {
namespace {

struct Pixel {
    std::uint8_t r, g, b, a;
};

Pixel pixel_at(const WindowIcon& icon, std::uint32_t x, std::uint32_t y)
{
    // Four bytes per pixel, row after row: in a 16 wide icon, x 4, y 4 starts at byte (4 * 16 + 4)
    // * 4 = 272.
    const auto at = (y * icon.width + x) * 4;
    return { icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3] };
}

bool is_dark(Pixel p)
{
    return p.r < 0x60 && p.g < 0x60 && p.b < 0x80;
}
bool is_light_lavender(Pixel p)
{
    // Blue must exceed both other channels, so plain white or grey does not pass.
    return p.r > 0xe0 && p.g > 0xe0 && p.b > p.g && p.b > p.r;
}

TEST(WindowIcon, RoundedSixteenBySixteen)
{
    const auto icon = default_window_icon();
    ASSERT_EQ(icon.width, 16u);
    ASSERT_EQ(icon.height, 16u);
    ASSERT_EQ(icon.rgba.size(), 1024u);

    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            SCOPED_TRACE(testing::Message() << "x " << x << ", y " << y);
            const bool edge_x = x == 0 || x == 15;
            const bool edge_y = y == 0 || y == 15;
            const bool beside_x = x == 1 || x == 14;
            const bool beside_y = y == 1 || y == 14;
            const auto alpha = pixel_at(icon, x, y).a;
            // For the top left corner: (0, 0) is clear, (1, 0) and (0, 1) are partly covered, (2,
            // 0) and (1, 1) are opaque.
            if (edge_x && edge_y)
                EXPECT_EQ(alpha, 0);
            else if ((edge_x && beside_y) || (beside_x && edge_y))
                EXPECT_TRUE(alpha > 0 && alpha < 0xff) << int(alpha);
            else
                EXPECT_EQ(alpha, 0xff);
        }
    }
}

TEST(WindowIcon, TwoMarksOnALightGround)
{
    const auto icon = default_window_icon();
    EXPECT_TRUE(is_light_lavender(pixel_at(icon, 8, 1)));
    EXPECT_TRUE(is_light_lavender(pixel_at(icon, 7, 7)));
    // One mark above and left of the centre, one below and right; the other two quarters are bare.
    EXPECT_TRUE(is_dark(pixel_at(icon, 4, 4)));
    EXPECT_TRUE(is_dark(pixel_at(icon, 11, 11)));
    EXPECT_TRUE(is_light_lavender(pixel_at(icon, 11, 4)));
    EXPECT_TRUE(is_light_lavender(pixel_at(icon, 4, 11)));
    // Rounded: a mark's corner is lighter than its middle.
    EXPECT_GT(pixel_at(icon, 3, 3).r, pixel_at(icon, 4, 4).r);
}

} // namespace
} // namespace framework::config

/*
 * Turns raw pixels, encoded bytes or an image file into the one form used here, packed RGBA. The
 * two decoding paths let gdk-pixbuf do the work and end in packed_rgba, which copies the pixels so
 * that the result depends on no GLib object. Failures come back as text.
 */
#include "framework/core/image.h"

#include "framework/detail/concat.h"
#include "platform/glib/owned.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <limits>

namespace framework::detail {

namespace {

// Takes ownership of the error and frees it on return; the message is copied into the result
// first.
std::string take_error(GError* raw_error, std::string_view fallback)
{
    platform::GErrorPtr error(raw_error);
    return error && error->message ? error->message : std::string(fallback);
}

// Copies the pixels out of the loader's rows (which may be padded) into packed RGBA.
RgbaImage packed_rgba(GdkPixbuf* decoded)
{
    // This makes a new pixbuf with four channels even when the source has only three, which the
    // row size below relies on. FALSE means that no colour is turned transparent.
    platform::GObjectPtr<GdkPixbuf> with_alpha(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
    GdkPixbuf* pixels = with_alpha.get();
    RgbaImage image;
    image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixels));
    image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixels));
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixels));
    const std::size_t row = std::size_t(image.width) * 4;
    const guint8* data = gdk_pixbuf_read_pixels(pixels);
    image.rgba.reserve(row * image.height);
    // Rows start `stride` bytes apart but only `row` bytes of each are pixels. The last row may
    // lack its padding, so copying whole strides could read past the end.
    for (std::size_t y = 0; y < image.height; ++y)
        image.rgba.insert(image.rgba.end(), data + y * stride, data + y * stride + row);
    return image;
}

} // namespace

std::expected<RgbaImage, std::string> image_from_rgba(
    std::vector<std::uint8_t> rgba, std::uint64_t width, std::uint64_t height)
{
    constexpr auto most = std::numeric_limits<std::uint32_t>::max();
    // The division comes first because width * height * 4 can exceed 64 bits for sides near 2^32.
    // For 2 by 2 and 17 bytes, 17 / 4 / 2 is 2 and passes, then 17 != 16 refuses it. A zero side
    // needs empty data.
    if (width > most || height > most || (width && height > rgba.size() / 4 / width)
        || rgba.size() != width * height * 4)
        return std::unexpected(concat("the RGBA data of ", std::to_string(rgba.size()),
            " bytes does not fit an image of ", std::to_string(width), " by ", std::to_string(height)));
    return RgbaImage { std::move(rgba), static_cast<std::uint32_t>(width),
        static_cast<std::uint32_t>(height) };
}

std::expected<RgbaImage, std::string> image_from_bytes(const std::vector<std::uint8_t>& bytes)
{
    platform::GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    GError* error = nullptr;
    bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error);
    // The loader must be closed even after a failed write.
    GError* close_error = nullptr;
    bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &close_error : nullptr);
    if (!written)
        return std::unexpected(take_error(error, "the image could not be decoded"));
    if (!closed)
        return std::unexpected(take_error(close_error, "the image could not be decoded"));
    // The loader owns this pixbuf, so it is not released here and must be copied before the loader
    // goes.
    GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!decoded)
        return std::unexpected(std::string("the image could not be decoded"));
    return packed_rgba(decoded);
}

std::expected<RgbaImage, std::string> image_from_path(const std::string& path)
{
    GError* error = nullptr;
    platform::GObjectPtr<GdkPixbuf> decoded(gdk_pixbuf_new_from_file(path.c_str(), &error));
    if (!decoded)
        return std::unexpected(take_error(error, "the image could not be read"));
    return packed_rgba(decoded.get());
}

} // namespace framework::detail

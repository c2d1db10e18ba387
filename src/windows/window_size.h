#pragma once

// Window sizes that pages ask for, brought into the range a desktop window can have.

#include "framework/command_call.h"
#include "framework/window.h"

#include <optional>

namespace shell {

struct SizeRange {
    framework::Size fallback;
    framework::Size minimum;
    framework::Size maximum;
};

// What the page's "size" operation may make of its own window.
inline constexpr SizeRange resized_window_range { { 1280, 800 }, { 320, 240 }, { 7680, 4320 } };
// What a new panel window may be; larger minima, so that the panel's layout still fits.
inline constexpr SizeRange new_panel_window_range { { 1280, 800 }, { 480, 360 }, { 7680, 4320 } };

// A size as the page asked for it; either side may be absent.
struct RequestedSize {
    std::optional<double> width;
    std::optional<double> height;
};

// Any thread. Each side as asked, or the range's fallback when absent, clamped into the range.
framework::Size clamped_size(const RequestedSize& requested, const SizeRange& range);

// Any thread. Reads the arguments `width`, then `height` (numbers, optional); on failure the
// call has been answered with the framework's argument error and nullopt comes back.
std::optional<RequestedSize> read_requested_size(framework::CommandCall& call);

} // namespace shell

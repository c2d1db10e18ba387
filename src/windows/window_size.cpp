#include "src/windows/window_size.h"

#include "framework/command_args.h"
#include "src/commands/command_failure.h"

#include <algorithm>

namespace shell {

framework::Size clamped_size(const RequestedSize& requested, const SizeRange& range)
{
    return {
        std::clamp(requested.width.value_or(range.fallback.width), range.minimum.width, range.maximum.width),
        std::clamp(
            requested.height.value_or(range.fallback.height), range.minimum.height, range.maximum.height),
    };
}

std::optional<RequestedSize> read_requested_size(framework::CommandCall& call)
{
    auto width = value_or_reject(call, framework::read_optional_f64(call, "width"));
    if (!width)
        return std::nullopt;
    auto height = value_or_reject(call, framework::read_optional_f64(call, "height"));
    if (!height)
        return std::nullopt;
    return RequestedSize { *width, *height };
}

} // namespace shell

#include "framework/command_args.h"
#include "framework/detail/app_core.h"
#include "framework/detail/core_commands.h"
#include "framework/detail/core_image.h"
#include "framework/detail/text.h"

namespace framework::detail {

namespace {

using nlohmann::json;

CommandResult keep(CommandCall& call, std::expected<RgbaImage, std::string> image)
{
    if (!image)
        return std::unexpected(image.error());
    return call.app.core()->resources.add(std::move(*image));
}

std::expected<std::shared_ptr<const RgbaImage>, std::string> held_image(const CommandCall& call)
{
    auto id = read_u64(call, "rid");
    if (!id)
        return std::unexpected(id.error());
    auto image = call.app.core()->resources.get<RgbaImage>(*id);
    if (!image)
        return std::unexpected(invalid_resource(*id));
    return image;
}

CommandResult from_bytes(CommandCall& call)
{
    auto bytes = read_bytes(call, "bytes");
    if (!bytes)
        return std::unexpected(bytes.error());
    return keep(call, image_from_bytes(*bytes));
}

CommandResult from_path(CommandCall& call)
{
    auto path = read_string(call, "path");
    if (!path)
        return std::unexpected(path.error());
    return keep(call, image_from_path(*path));
}

CommandResult make_new(CommandCall& call)
{
    auto rgba = read_bytes(call, "rgba");
    if (!rgba)
        return std::unexpected(rgba.error());
    auto width = read_u64(call, "width");
    if (!width)
        return std::unexpected(width.error());
    auto height = read_u64(call, "height");
    if (!height)
        return std::unexpected(height.error());
    return keep(call, image_from_rgba(std::move(*rgba), *width, *height));
}

CommandResult rgba(CommandCall& call)
{
    auto image = held_image(call);
    if (!image)
        return std::unexpected(image.error());
    return json((*image)->rgba);
}

CommandResult size(CommandCall& call)
{
    auto image = held_image(call);
    if (!image)
        return std::unexpected(image.error());
    return json { { "width", (*image)->width }, { "height", (*image)->height } };
}

CommandResult close_resource(CommandCall& call)
{
    auto id = read_u64(call, "rid");
    if (!id)
        return std::unexpected(id.error());
    if (!call.app.core()->resources.close(*id))
        return std::unexpected(invalid_resource(*id));
    return nullptr;
}

constexpr CoreCommand commands[] = {
    { "image", "from_bytes", from_bytes },
    { "image", "from_path", from_path },
    { "image", "new", make_new },
    { "image", "rgba", rgba },
    { "image", "size", size },
    { "resources", "close", close_resource },
};

} // namespace

std::span<const CoreCommand> image_commands()
{
    return commands;
}

} // namespace framework::detail

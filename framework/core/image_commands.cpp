/*
 * Lets pages make images and read them back by number. The making commands decode or check their
 * input, and keep() stores the image in the application's resource table and answers with its id.
 * Pages pass that id as `rid` to read the pixels or the size, and to close the resource when done.
 */
#include "framework/command_args.h"
#include "framework/core/commands.h"
#include "framework/core/image.h"
#include "framework/detail/app_shared.h"
#include "framework/detail/call_errors.h"
#include "platform/expected/try.h"

namespace framework::detail {

namespace {

using nlohmann::json;

CommandResult keep(CommandCall& call, std::expected<RgbaImage, std::string> image)
{
    if (!image)
        return std::unexpected(image.error());
    return call.app.shared()->resources.add(std::move(*image));
}

// The shared pointer keeps the pixels alive for the caller, whatever happens to the table entry
// meanwhile.
std::expected<std::shared_ptr<const RgbaImage>, std::string> held_image(const CommandCall& call)
{
    auto id = TRY(read_u64(call, "rid"));
    auto image = call.app.shared()->resources.get<RgbaImage>(id);
    if (!image)
        return std::unexpected(invalid_resource(id));
    return image;
}

CommandResult from_bytes(CommandCall& call)
{
    auto bytes = TRY(read_bytes(call, "bytes"));
    return keep(call, image_from_bytes(bytes));
}

CommandResult from_path(CommandCall& call)
{
    auto path = TRY(read_string(call, "path"));
    return keep(call, image_from_path(path));
}

CommandResult make_new(CommandCall& call)
{
    auto rgba = TRY(read_bytes(call, "rgba"));
    auto width = TRY(read_u64(call, "width"));
    auto height = TRY(read_u64(call, "height"));
    return keep(call, image_from_rgba(std::move(rgba), width, height));
}

CommandResult rgba(CommandCall& call)
{
    auto image = TRY(held_image(call));
    // The pixels become a JSON array of numbers, four per pixel, so one opaque red pixel is
    // [255,0,0,255].
    return json(image->rgba);
}

CommandResult size(CommandCall& call)
{
    auto image = TRY(held_image(call));
    return json { { "width", image->width }, { "height", image->height } };
}

// Works by id alone, without asking for an image, so it also closes other resources in the same
// table, such as menus.
CommandResult close_resource(CommandCall& call)
{
    auto id = TRY(read_u64(call, "rid"));
    if (!call.app.shared()->resources.close(id))
        return std::unexpected(invalid_resource(id));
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

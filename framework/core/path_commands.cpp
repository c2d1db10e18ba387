#include "framework/command_args.h"
#include "framework/core/commands.h"
#include "framework/core/path.h"
#include "framework/detail/app_shared.h"
#include "platform/expected/try.h"

#include <filesystem>

namespace framework::detail {

namespace {

template <class T> CommandResult answer(const std::expected<T, std::string>& outcome)
{
    if (!outcome)
        return std::unexpected(outcome.error());
    return *outcome;
}

CommandResult basename(CommandCall& call)
{
    auto path = TRY(read_string(call, "path"));
    auto suffix = TRY(read_optional_string(call, "ext"));
    return answer(path_basename(path, suffix.value_or("")));
}

template <auto Function> CommandResult one_path(CommandCall& call)
{
    auto path = TRY(read_string(call, "path"));
    if constexpr (std::is_same_v<decltype(Function(path)), std::expected<std::string, std::string>>)
        return answer(Function(path));
    else
        return Function(path);
}

CommandResult join(CommandCall& call)
{
    auto parts = TRY(read_string_list(call, "paths"));
    return path_join(parts);
}

CommandResult resolve(CommandCall& call)
{
    auto parts = TRY(read_string_list(call, "paths"));
    std::error_code error;
    auto working = std::filesystem::current_path(error);
    if (error)
        return std::unexpected(error.message());
    return path_resolve(parts, working.string());
}

CommandResult resolve_directory(CommandCall& call)
{
    auto folder = TRY(read_u64(call, "directory"));
    auto tail = TRY(read_optional_string(call, "path"));
    auto roots = user_folder_roots(identifier(call.app.shared()->context));
    return answer(resolve_known_folder(folder, tail.value_or(""), roots));
}

constexpr CoreCommand commands[] = {
    { "path", "basename", basename },
    { "path", "dirname", one_path<path_dirname> },
    { "path", "extname", one_path<path_extname> },
    { "path", "is_absolute", one_path<path_is_absolute> },
    { "path", "join", join },
    { "path", "normalize", one_path<path_normalize> },
    { "path", "resolve", resolve },
    { "path", "resolve_directory", resolve_directory },
};

} // namespace

std::span<const CoreCommand> path_commands()
{
    return commands;
}

} // namespace framework::detail

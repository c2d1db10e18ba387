#pragma once

// The failure texts of page calls that more than one part of the framework answers.

#include "framework/detail/concat.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace framework::detail {

inline std::string command_not_found(std::string_view command)
{
    return concat("Command ", command, " not found");
}

inline std::string invalid_args(std::string_view command, std::string_view key, std::string_view detail)
{
    return concat("invalid args `", key, "` for command `", command, "`: ", detail);
}

inline std::string missing_required_key(std::string_view command, std::string_view key)
{
    return concat("command ", command, " missing required key ", key);
}

// An id that names no held object, or one of another kind.
inline std::string invalid_resource(std::uint64_t id)
{
    return concat("resource id ", std::to_string(id), " is invalid");
}

} // namespace framework::detail

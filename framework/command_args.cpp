#include "framework/command_args.h"

#include "framework/detail/json_type_error.h"
#include "framework/detail/text.h"

#include <cmath>

namespace framework {

namespace {

std::string arg_error(std::string_view command, std::string_view key, std::string_view detail)
{
    return detail::invalid_args(command, key, detail);
}

// The value under `key`, or null when it is absent, null, or the body is no object.
std::expected<const nlohmann::json*, ArgError> find(
    const InvokeBody& body, std::string_view command, std::string_view key)
{
    const auto* json = std::get_if<nlohmann::json>(&body);
    if (!json)
        return std::unexpected(arg_error(command, key,
            detail::concat("command ", command, " expected a value for key ", key,
                " but the IPC call used a bytes payload")));
    if (!json->is_object())
        return nullptr;
    auto found = json->find(key);
    if (found == json->end() || found->is_null())
        return nullptr;
    return &*found;
}

template <class T, class Convert>
std::expected<std::optional<T>, ArgError> read_optional(
    const InvokeBody& body, std::string_view command, std::string_view key, Convert convert)
{
    auto found = find(body, command, key);
    if (!found)
        return std::unexpected(found.error());
    if (!*found)
        return std::optional<T>();
    auto value = convert(**found);
    if (!value)
        return std::unexpected(arg_error(command, key, value.error()));
    return std::optional<T>(*value);
}

std::expected<std::string, std::string> as_string(const nlohmann::json& value)
{
    if (!value.is_string())
        return std::unexpected(detail::invalid_type(value, "a string"));
    return value.get<std::string>();
}

std::expected<double, std::string> as_number(const nlohmann::json& value, std::string_view expected)
{
    if (!value.is_number())
        return std::unexpected(detail::invalid_type(value, expected));
    return value.get<double>();
}

std::expected<std::uint64_t, std::string> as_u64(const nlohmann::json& value)
{
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    if (value.is_number_integer())
        return std::unexpected(detail::invalid_value(value, "u64"));
    return std::unexpected(detail::invalid_type(value, "u64"));
}

} // namespace

std::expected<std::string, ArgError> read_string(
    const InvokeBody& body, std::string_view command, std::string_view key)
{
    auto found = find(body, command, key);
    if (!found)
        return std::unexpected(found.error());
    const auto* json = std::get_if<nlohmann::json>(&body);
    // A null is present but of the wrong type; only a missing key is "missing".
    if (!*found && json->is_object() && json->contains(key))
        return std::unexpected(arg_error(command, key, detail::invalid_type(nullptr, "a string")));
    if (!*found)
        return std::unexpected(arg_error(command, key, detail::missing_required_key(command, key)));
    auto value = as_string(**found);
    if (!value)
        return std::unexpected(arg_error(command, key, value.error()));
    return *value;
}

std::expected<std::optional<std::string>, ArgError> read_optional_string(
    const InvokeBody& body, std::string_view command, std::string_view key)
{
    return read_optional<std::string>(body, command, key, as_string);
}

std::expected<std::optional<float>, ArgError> read_optional_f32(
    const InvokeBody& body, std::string_view command, std::string_view key)
{
    return read_optional<float>(
        body, command, key, [](const nlohmann::json& value) -> std::expected<float, std::string> {
            auto number = as_number(value, "f32");
            if (!number)
                return std::unexpected(number.error());
            // FLT_MAX is 2^128 - 2^104; a double less than half a float step (2^103) above it
            // still rounds to it. From there on the nearest float is infinite and the cast
            // would be undefined.
            constexpr double f32_limit = 0x1p128 - 0x1p103;
            if (!(std::fabs(*number) < f32_limit))
                return std::unexpected(detail::invalid_value(value, "f32"));
            return static_cast<float>(*number);
        });
}

std::expected<std::optional<double>, ArgError> read_optional_f64(
    const InvokeBody& body, std::string_view command, std::string_view key)
{
    return read_optional<double>(
        body, command, key, [](const nlohmann::json& value) { return as_number(value, "f64"); });
}

std::expected<std::optional<std::uint64_t>, ArgError> read_optional_u64(
    const InvokeBody& body, std::string_view command, std::string_view key)
{
    return read_optional<std::uint64_t>(body, command, key, as_u64);
}

namespace {

// The array under `key`, each element converted by `convert`, which names the element's type.
template <class T, class Convert>
std::expected<std::vector<T>, ArgError> read_list(
    const CommandCall& call, std::string_view key, Convert convert)
{
    auto found = find(call.body, call.name, key);
    if (!found)
        return std::unexpected(found.error());
    if (!*found)
        return std::unexpected(arg_error(call.name, key, detail::missing_required_key(call.name, key)));
    if (!(*found)->is_array())
        return std::unexpected(arg_error(call.name, key, detail::invalid_type(**found, "a sequence")));
    std::vector<T> items;
    items.reserve((*found)->size());
    for (const auto& element : **found) {
        auto item = convert(element);
        if (!item)
            return std::unexpected(arg_error(call.name, key, item.error()));
        items.push_back(std::move(*item));
    }
    return items;
}

std::expected<std::uint8_t, std::string> as_u8(const nlohmann::json& value)
{
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 255)
        return static_cast<std::uint8_t>(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return std::unexpected(detail::invalid_value(value, "u8"));
    return std::unexpected(detail::invalid_type(value, "u8"));
}

} // namespace

std::expected<std::uint64_t, ArgError> read_u64(const CommandCall& call, std::string_view key)
{
    auto value = read_optional_u64(call, key);
    if (!value)
        return std::unexpected(value.error());
    if (!*value)
        return std::unexpected(arg_error(call.name, key, detail::missing_required_key(call.name, key)));
    return **value;
}

std::expected<bool, ArgError> read_bool(const CommandCall& call, std::string_view key)
{
    auto found = find(call.body, call.name, key);
    if (!found)
        return std::unexpected(found.error());
    if (!*found)
        return std::unexpected(arg_error(call.name, key, detail::missing_required_key(call.name, key)));
    if (!(*found)->is_boolean())
        return std::unexpected(arg_error(call.name, key, detail::invalid_type(**found, "a boolean")));
    return (*found)->get<bool>();
}

std::expected<std::vector<std::string>, ArgError> read_string_list(
    const CommandCall& call, std::string_view key)
{
    return read_list<std::string>(call, key, as_string);
}

std::expected<std::vector<std::uint8_t>, ArgError> read_bytes(const CommandCall& call, std::string_view key)
{
    if (const auto* bytes = std::get_if<Bytes>(&call.body))
        return *bytes;
    return read_list<std::uint8_t>(call, key, as_u8);
}

std::expected<std::string, ArgError> read_string(const CommandCall& call, std::string_view key)
{
    return read_string(call.body, call.name, key);
}

std::expected<std::optional<std::string>, ArgError> read_optional_string(
    const CommandCall& call, std::string_view key)
{
    return read_optional_string(call.body, call.name, key);
}

std::expected<std::optional<float>, ArgError> read_optional_f32(const CommandCall& call, std::string_view key)
{
    return read_optional_f32(call.body, call.name, key);
}

std::expected<std::optional<double>, ArgError> read_optional_f64(
    const CommandCall& call, std::string_view key)
{
    return read_optional_f64(call.body, call.name, key);
}

std::expected<std::optional<std::uint64_t>, ArgError> read_optional_u64(
    const CommandCall& call, std::string_view key)
{
    return read_optional_u64(call.body, call.name, key);
}

} // namespace framework

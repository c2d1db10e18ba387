#include "framework/command_args.h"

#include "framework/detail/call_errors.h"
#include "framework/detail/concat.h"
#include "framework/detail/json/document.h"
#include "framework/detail/json/type_error.h"
#include "platform/expected/try.h"

#include <cmath>

namespace framework {

namespace {

std::string arg_error(std::string_view command, std::string_view key, std::string_view detail)
{
    return detail::invalid_args(command, key, detail);
}

// One argument as the body holds it: a value of a whole JSON value, or of the page's parsed
// text, which is made into a JSON value only when a reader needs one (strings never).
class Found {
public:
    explicit Found(const nlohmann::json& value)
        : m_value(&value)
    {
    }
    explicit Found(simdjson::dom::element element)
        : m_element(element)
    {
    }

    bool is_string() const
    {
        return m_value ? m_value->is_string() : m_element->type() == simdjson::dom::element_type::STRING;
    }
    // Only for a string.
    std::string_view string() const
    {
        return m_value ? std::string_view(m_value->get_ref<const std::string&>())
                       : std::string_view(*m_element);
    }
    const nlohmann::json& json() const
    {
        if (m_value)
            return *m_value;
        if (!m_made)
            m_made = detail::to_json(*m_element);
        return *m_made;
    }

private:
    const nlohmann::json* m_value = nullptr;
    std::optional<simdjson::dom::element> m_element;
    mutable std::optional<nlohmann::json> m_made;
};

struct Lookup {
    // The key is there with the value null (a body that is no object has no keys).
    bool null = false;
    // The value, when the key is there and not null.
    std::optional<Found> found;
};

std::expected<Lookup, ArgError> find(const InvokeBody& body, std::string_view command, std::string_view key)
{
    if (body.bytes())
        return std::unexpected(arg_error(command, key,
            detail::concat("command ", command, " expected a value for key ", key,
                " but the IPC call used a bytes payload")));
    if (const auto* document = body.document()) {
        auto element = document->member(key);
        if (!element)
            return Lookup {};
        if (element->is_null())
            return Lookup { .null = true, .found = std::nullopt };
        return Lookup { .found = Found(*element) };
    }
    const auto* json = body.json();
    if (!json->is_object())
        return Lookup {};
    auto found = json->find(key);
    if (found == json->end())
        return Lookup {};
    if (found->is_null())
        return Lookup { .null = true, .found = std::nullopt };
    return Lookup { .found = Found(*found) };
}

template <class T, class Convert>
std::expected<std::optional<T>, ArgError> read_optional(
    const InvokeBody& body, std::string_view command, std::string_view key, Convert convert)
{
    auto lookup = TRY(find(body, command, key));
    if (!lookup.found)
        return std::optional<T>();
    auto value = convert(*lookup.found);
    if (!value)
        return std::unexpected(arg_error(command, key, value.error()));
    return std::optional<T>(std::move(*value));
}

std::expected<std::string, std::string> as_string(const Found& found)
{
    if (!found.is_string())
        return std::unexpected(detail::invalid_type(found.json(), "a string"));
    return std::string(found.string());
}

std::expected<double, std::string> as_number(const Found& found, std::string_view expected)
{
    const auto& value = found.json();
    if (!value.is_number())
        return std::unexpected(detail::invalid_type(value, expected));
    return value.get<double>();
}

std::expected<std::uint64_t, std::string> as_u64(const Found& found)
{
    const auto& value = found.json();
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    if (value.is_number_integer())
        return std::unexpected(detail::invalid_value(value, "u64"));
    return std::unexpected(detail::invalid_type(value, "u64"));
}

// A required string: present, and a string. A null is there but of the wrong type; only a
// missing key is "missing".
std::expected<Found, ArgError> find_string(
    const InvokeBody& body, std::string_view command, std::string_view key)
{
    auto lookup = TRY(find(body, command, key));
    if (lookup.null)
        return std::unexpected(arg_error(command, key, detail::invalid_type(nullptr, "a string")));
    if (!lookup.found)
        return std::unexpected(arg_error(command, key, detail::missing_required_key(command, key)));
    if (!lookup.found->is_string())
        return std::unexpected(
            arg_error(command, key, detail::invalid_type(lookup.found->json(), "a string")));
    return std::move(*lookup.found);
}

} // namespace

std::expected<std::string, ArgError> read_string(
    const InvokeBody& body, std::string_view command, std::string_view key)
{
    auto found = TRY(find_string(body, command, key));
    return std::string(found.string());
}

std::expected<std::string_view, ArgError> read_string_view(
    const InvokeBody& body, std::string_view command, std::string_view key)
{
    auto found = TRY(find_string(body, command, key));
    return found.string();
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
        body, command, key, [](const Found& found) -> std::expected<float, std::string> {
            auto number = TRY(as_number(found, "f32"));
            // FLT_MAX is 2^128 - 2^104; a double less than half a float step (2^103) above it
            // still rounds to it. From there on the nearest float is infinite and the cast
            // would be undefined.
            constexpr double f32_limit = 0x1p128 - 0x1p103;
            if (!(std::fabs(number) < f32_limit))
                return std::unexpected(detail::invalid_value(found.json(), "f32"));
            return static_cast<float>(number);
        });
}

std::expected<std::optional<double>, ArgError> read_optional_f64(
    const InvokeBody& body, std::string_view command, std::string_view key)
{
    return read_optional<double>(
        body, command, key, [](const Found& found) { return as_number(found, "f64"); });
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
    auto lookup = TRY(find(call.body, call.name, key));
    if (!lookup.found)
        return std::unexpected(arg_error(call.name, key, detail::missing_required_key(call.name, key)));
    const auto& list = lookup.found->json();
    if (!list.is_array())
        return std::unexpected(arg_error(call.name, key, detail::invalid_type(list, "a sequence")));
    std::vector<T> items;
    items.reserve(list.size());
    for (const auto& element : list) {
        auto item = convert(element);
        if (!item)
            return std::unexpected(arg_error(call.name, key, item.error()));
        items.push_back(std::move(*item));
    }
    return items;
}

std::expected<std::string, std::string> element_string(const nlohmann::json& value)
{
    return as_string(Found(value));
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
    auto value = TRY(read_optional_u64(call, key));
    if (!value)
        return std::unexpected(arg_error(call.name, key, detail::missing_required_key(call.name, key)));
    return *value;
}

std::expected<bool, ArgError> read_bool(const CommandCall& call, std::string_view key)
{
    auto lookup = TRY(find(call.body, call.name, key));
    if (!lookup.found)
        return std::unexpected(arg_error(call.name, key, detail::missing_required_key(call.name, key)));
    const auto& value = lookup.found->json();
    if (!value.is_boolean())
        return std::unexpected(arg_error(call.name, key, detail::invalid_type(value, "a boolean")));
    return value.get<bool>();
}

std::expected<std::vector<std::string>, ArgError> read_string_list(
    const CommandCall& call, std::string_view key)
{
    return read_list<std::string>(call, key, element_string);
}

std::expected<std::vector<std::uint8_t>, ArgError> read_bytes(const CommandCall& call, std::string_view key)
{
    if (const auto* bytes = call.body.bytes())
        return *bytes;
    return read_list<std::uint8_t>(call, key, as_u8);
}

std::expected<std::string, ArgError> read_string(const CommandCall& call, std::string_view key)
{
    return read_string(call.body, call.name, key);
}

std::expected<std::string_view, ArgError> read_string_view(const CommandCall& call, std::string_view key)
{
    return read_string_view(call.body, call.name, key);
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

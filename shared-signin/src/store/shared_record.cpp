#include "shared-signin/src/store/shared_record.h"

#include "shared-signin/src/json/outside_json.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace shared_signin {

namespace {

using nlohmann::json;

bool is_user_id_char(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool user_id_valid(std::string_view user_id)
{
    return !user_id.empty() && user_id.size() <= 64
        && std::ranges::all_of(user_id, [](char c) { return is_user_id_char(c); });
}

bool refresh_token_valid(std::string_view token)
{
    return token.size() >= 16 && token.size() <= 4096 && !has_bad_token_char(token);
}

// A SAX pass that refuses a member given twice in any object; the library's own reading keeps
// the last of them silently, and a record read one way by us and another way by the maker's
// other programs must not exist.
class DuplicateMemberCheck : public DepthLimitedSax {
public:
    bool start_object(std::size_t size) override
    {
        m_objects.emplace_back();
        return DepthLimitedSax::start_object(size);
    }
    bool key(string_t& name) override { return m_objects.back().insert(name).second; }
    bool end_object() override
    {
        m_objects.pop_back();
        return DepthLimitedSax::end_object();
    }

private:
    std::vector<std::set<std::string>> m_objects;
};

std::optional<uint8_t> read_version(const json& value)
{
    if (value.is_number_unsigned() && value.get<uint64_t>() <= 255)
        return static_cast<uint8_t>(value.get<uint64_t>());
    if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= 255)
        return static_cast<uint8_t>(value.get<int64_t>());
    return std::nullopt;
}

std::optional<int64_t> read_millis(const json& value)
{
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return static_cast<int64_t>(value.get<uint64_t>());
    }
    if (value.is_number_integer())
        return value.get<int64_t>();
    return std::nullopt;
}

// The four values, in the record's order, from either stored form; none when the form is wrong.
struct StoredValues {
    const json* v = nullptr;
    const json* user_id = nullptr;
    const json* refresh_token = nullptr;
    const json* updated_at = nullptr;
};

std::optional<StoredValues> stored_values(const json& value)
{
    StoredValues values;
    if (value.is_object()) {
        auto member = [&](const char* name) {
            auto found = value.find(name);
            return found == value.end() ? nullptr : &*found;
        };
        values = { member("v"), member("user_id"), member("refresh_token"), member("updated_at") };
        if (!values.v || !values.user_id || !values.refresh_token)
            return std::nullopt;
        return values;
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        values = { &value[0], &value[1], &value[2], value.size() == 4 ? &value[3] : nullptr };
        return values;
    }
    return std::nullopt;
}

} // namespace

int64_t now_millis()
{
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return millis < 0 ? 0 : millis;
}

bool has_bad_token_char(std::string_view text)
{
    return !std::ranges::all_of(text, [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return is_user_id_char(byte) || byte == '+' || byte == '.' || byte == '/' || byte == '='
            || byte == '~';
    });
}

std::optional<SharedRecord> make_shared_record(std::string_view user_id, std::string_view refresh_token)
{
    if (!user_id_valid(user_id) || !refresh_token_valid(refresh_token))
        return std::nullopt;
    return SharedRecord { 1, std::string(user_id), std::string(refresh_token), now_millis() };
}

std::string shared_record_json(const SharedRecord& record)
{
    // Written by hand rather than through the JSON library, whose objects keep their members in
    // name order: the order here is part of the shared text. A valid record needs no escapes.
    return R"({"v":)" + std::to_string(record.v) + R"(,"user_id":")" + record.user_id
        + R"(","refresh_token":")" + record.refresh_token + R"(","updated_at":)"
        + std::to_string(record.updated_at) + "}";
}

std::optional<SharedRecord> parse_shared_record(std::string_view text)
{
    DuplicateMemberCheck check;
    auto value = parse_outside_json(text, check);
    if (!value)
        return std::nullopt;
    auto values = stored_values(*value);
    if (!values || !values->user_id->is_string() || !values->refresh_token->is_string())
        return std::nullopt;
    auto version = read_version(*values->v);
    std::optional<int64_t> updated_at
        = values->updated_at ? read_millis(*values->updated_at) : std::optional<int64_t>(0);
    if (!version || !updated_at)
        return std::nullopt;
    SharedRecord record { *version, values->user_id->get<std::string>(),
        values->refresh_token->get<std::string>(), *updated_at };
    if (record.v != 1 || !user_id_valid(record.user_id) || !refresh_token_valid(record.refresh_token))
        return std::nullopt;
    return record;
}

} // namespace shared_signin

#include "framework/detail/json/document.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace framework::detail {

namespace {

// Arrays and objects nest no deeper than `limit` below `element`, which stands at `depth`.
// The fast parser's own limit leaves one level to this test: it counts a value inside the
// innermost array or object as a level of its own. Its limit keeps this recursion short.
bool nesting_within(simdjson::dom::element element, std::size_t depth, std::size_t limit)
{
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY:
        if (depth + 1 > limit)
            return false;
        for (auto item : simdjson::dom::array(element))
            if (!nesting_within(item, depth + 1, limit))
                return false;
        return true;
    case simdjson::dom::element_type::OBJECT:
        if (depth + 1 > limit)
            return false;
        for (auto field : simdjson::dom::object(element))
            if (!nesting_within(field.value, depth + 1, limit))
                return false;
        return true;
    default:
        return true;
    }
}

// An integer zero written with a minus sign: nlohmann reads it as a signed integer, the fast
// parser as an unsigned one. A "-0" inside a string may match too; the body then merely takes
// the slower way.
bool may_hold_negative_zero(std::span<const std::uint8_t> text)
{
    const auto* at = text.data();
    const auto* end = text.data() + text.size();
    while (
        (at = static_cast<const std::uint8_t*>(std::memchr(at, '-', static_cast<std::size_t>(end - at))))) {
        ++at;
        if (at == end || *at != '0')
            continue;
        std::uint8_t next = at + 1 < end ? at[1] : ' ';
        if (!(next >= '0' && next <= '9') && next != '.' && next != 'e' && next != 'E')
            return true;
    }
    return false;
}

// nlohmann's reading of the text, with the same limit on nesting, tested on the text alone so
// that nothing deeper is ever built.
std::optional<nlohmann::json> parse_with_nlohmann(std::span<const std::uint8_t> text)
{
    if (!json_nesting_within(text, max_json_nesting))
        return std::nullopt;
    auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

} // namespace

JsonDocument::JsonDocument(simdjson::dom::document document)
    : m_document(std::move(document))
{
}

bool JsonDocument::root_is_object() const
{
    return m_document.root().type() == simdjson::dom::element_type::OBJECT;
}

std::optional<simdjson::dom::element> JsonDocument::member(std::string_view key) const
{
    if (!root_is_object())
        return std::nullopt;
    std::optional<simdjson::dom::element> found;
    for (auto field : simdjson::dom::object(m_document.root()))
        if (field.key == key)
            found = field.value;
    return found;
}

const nlohmann::json& JsonDocument::whole() const
{
    std::call_once(m_whole_made, [this] { m_whole = to_json(m_document.root()); });
    return m_whole;
}

nlohmann::json to_json(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY: {
        nlohmann::json array = nlohmann::json::array();
        for (auto item : simdjson::dom::array(element))
            array.push_back(to_json(item));
        return array;
    }
    case simdjson::dom::element_type::OBJECT: {
        nlohmann::json object = nlohmann::json::object();
        // In text order, so that a later duplicate key replaces an earlier one, as in nlohmann.
        for (auto field : simdjson::dom::object(element))
            object[std::string(field.key)] = to_json(field.value);
        return object;
    }
    case simdjson::dom::element_type::INT64: {
        std::int64_t value = int64_t(element);
        // nlohmann keeps every integer written without a minus sign as unsigned.
        if (value >= 0)
            return static_cast<std::uint64_t>(value);
        return value;
    }
    case simdjson::dom::element_type::UINT64:
        return uint64_t(element);
    case simdjson::dom::element_type::DOUBLE:
        return double(element);
    case simdjson::dom::element_type::STRING:
        return std::string(std::string_view(element));
    case simdjson::dom::element_type::BOOL:
        return bool(element);
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return nullptr;
}

std::optional<InvokeBody> parse_json_body(std::span<const std::uint8_t> text, std::size_t readable_after)
{
    // Kept for the next body: its buffers grow to the largest body seen and are used again.
    // Its limit on nesting is one above ours (see nesting_within); a parser that could not be
    // given it leaves every body to nlohmann's parser.
    thread_local simdjson::dom::parser parser;
    thread_local bool limited = parser.allocate(4096, max_json_nesting + 1) == simdjson::SUCCESS;
    if (!limited) {
        auto parsed = parse_with_nlohmann(text);
        if (!parsed)
            return std::nullopt;
        return InvokeBody(std::move(*parsed));
    }

    std::vector<std::uint8_t> padded;
    std::span<const std::uint8_t> readable = text;
    if (readable_after < json_text_padding) {
        padded.reserve(text.size() + json_text_padding);
        padded.assign(text.begin(), text.end());
        padded.resize(text.size() + json_text_padding);
        readable = std::span<const std::uint8_t>(padded.data(), text.size());
    }
    simdjson::dom::document document;
    auto root = parser.parse_into_document(document, readable.data(), readable.size(), false);
    if (root.error() == simdjson::DEPTH_ERROR)
        return std::nullopt;
    if (root.error() || may_hold_negative_zero(text)) {
        auto parsed = parse_with_nlohmann(text);
        if (!parsed)
            return std::nullopt;
        return InvokeBody(std::move(*parsed));
    }
    if (!nesting_within(root.value_unsafe(), 0, max_json_nesting))
        return std::nullopt;
    return InvokeBody(std::make_shared<const JsonDocument>(std::move(document)));
}

} // namespace framework::detail

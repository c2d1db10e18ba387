#pragma once

// Page-call bodies as JSON text: checked whole when the call arrives, so that a body that is
// not JSON is refused before anything else happens, and then read one argument at a time, so
// that a large argument is copied once, when a command asks for it, and a value no command
// reads is never built. The whole body as one nlohmann value is made only for code that asks
// for it.
//
// What is accepted, and what each value reads as, are exactly what nlohmann's parser gives:
// the fast parser (simdjson) keeps the bodies that it reads alike, and every body that it
// refuses or would read otherwise (integers beyond 64 bits, an integer written "-0", a byte
// order mark, a NUL after the value) is read by nlohmann's parser instead.

#include "framework/command_call.h"
#include "framework/detail/json/nesting.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <simdjson.h>
#include <span>
#include <string_view>

namespace framework::detail {

// Bytes that must be readable after a text for it to be parsed where it lies; a text without
// them is copied first.
inline constexpr std::size_t json_text_padding = simdjson::SIMDJSON_PADDING;

// A parsed body. Immutable once made, but for the whole value made on demand, so any thread
// may read it.
class JsonDocument {
public:
    explicit JsonDocument(simdjson::dom::document document);
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    bool root_is_object() const;
    // The value under `key` when the root is an object that has it (the last of them, which is
    // the one nlohmann keeps); nullopt otherwise. Valid as long as the document.
    std::optional<simdjson::dom::element> member(std::string_view key) const;
    // The whole body as one value, made on the first call.
    const nlohmann::json& whole() const;

private:
    simdjson::dom::document m_document;
    mutable std::once_flag m_whole_made;
    mutable nlohmann::json m_whole;
};

// Any thread. The value as nlohmann's parser makes it from the same text.
nlohmann::json to_json(simdjson::dom::element element);

// Main thread (the fast parser's buffers are kept for the next body). The call's JSON body, or
// nothing when `text` is not JSON or nests deeper than max_json_nesting (json/nesting.h). When at
// least json_text_padding bytes after the text may be read, it is parsed without a copy.
std::optional<InvokeBody> parse_json_body(std::span<const std::uint8_t> text, std::size_t readable_after = 0);

} // namespace framework::detail

#pragma once

// How deep the JSON that pages send may nest. Copying a value, writing it out for an answer or
// an event and comparing it all recurse once per level, so a value nested thousands of levels
// deep would run them off the stack; no command reads anything close to the limit.

#include <cstddef>
#include <cstdint>
#include <span>

namespace framework::detail {

// Arrays and objects inside one another, the outermost counting as 1.
inline constexpr std::size_t max_json_nesting = 128;

// Any thread. False when `text` nests arrays and objects deeper than `limit`; brackets inside
// strings do not count. It looks at the text alone, before any parser builds a value, so that
// nothing deeper is ever built. Text that is not JSON may give either answer: the parser that
// reads it next refuses it.
bool json_nesting_within(std::span<const std::uint8_t> text, std::size_t limit);

} // namespace framework::detail

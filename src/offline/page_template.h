#pragma once

// Built-in page texts with named places for the values of one use.

#include <span>
#include <string>
#include <string_view>

namespace shell {

struct TemplateSlot {
    std::string_view name;
    std::string_view value; // written as given: escaping is the caller's
};

// Any thread. `text` with every "{{name}}" of a slot replaced by that slot's value, in one pass
// from the start. A value is never read again, so a value that itself holds a mark such as
// "{{title}}" stays as written; a mark that names no slot stays as written too.
std::string fill_page_template(std::string_view text, std::span<const TemplateSlot> slots);

} // namespace shell

#include "src/offline/page_template.h"

#include <algorithm>

namespace shell {

std::string fill_page_template(std::string_view text, std::span<const TemplateSlot> slots)
{
    constexpr std::string_view open = "{{";
    constexpr std::string_view close = "}}";
    std::string filled;
    filled.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t mark = text.find(open, at);
        if (mark == std::string_view::npos)
            break;
        std::size_t end = text.find(close, mark + open.size());
        if (end == std::string_view::npos)
            break;
        std::string_view name = text.substr(mark + open.size(), end - mark - open.size());
        auto slot = std::ranges::find(slots, name, &TemplateSlot::name);
        if (slot == slots.end()) {
            // Not a mark of ours: keep its first brace and look again from the next character,
            // so that "{{{title}}" still finds the mark inside.
            filled.append(text.substr(at, mark + 1 - at));
            at = mark + 1;
            continue;
        }
        filled.append(text.substr(at, mark - at));
        filled.append(slot->value);
        at = end + close.size();
    }
    filled.append(text.substr(std::min(at, text.size())));
    return filled;
}

} // namespace shell

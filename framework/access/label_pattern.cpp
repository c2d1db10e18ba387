#include "framework/access/label_pattern.h"

namespace framework::access {

LabelPattern parse_label_pattern(std::string_view text)
{
    LabelPattern pattern { .text = std::string(text), .pieces = {} };
    for (;;) {
        auto star = text.find('*');
        pattern.pieces.emplace_back(text.substr(0, star));
        if (star == std::string_view::npos)
            return pattern;
        text.remove_prefix(star + 1);
    }
}

bool label_matches(const LabelPattern& pattern, std::string_view label)
{
    const auto& pieces = pattern.pieces;
    if (pieces.size() == 1)
        return label == pieces.front();

    // The first piece is anchored at the start and the last at the end; each piece between them
    // may take its leftmost place, because a star absorbs whatever an earlier choice leaves over.
    const std::string& first = pieces.front();
    const std::string& last = pieces.back();
    if (label.size() < first.size() + last.size() || !label.starts_with(first) || !label.ends_with(last))
        return false;
    std::string_view middle = label.substr(first.size(), label.size() - first.size() - last.size());
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        auto at = middle.find(pieces[i]);
        if (at == std::string_view::npos)
            return false;
        middle.remove_prefix(at + pieces[i].size());
    }
    return true;
}

} // namespace framework::access

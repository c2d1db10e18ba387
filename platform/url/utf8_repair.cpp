#include "platform/url/utf8_repair.h"

#include "platform/url/ascii.h"

#include <cstdint>
#include <unicode/utf8.h>

namespace platform::url_internal {

std::string_view repair_utf8(std::string_view text, std::string& storage)
{
    // Nearly every address is plain ASCII, which needs no decoding at all.
    if (is_ascii(text))
        return text;

    // ICU's checked iteration consumes one maximal subpart per ill-formed sequence, which is the
    // replacement rule of the web's UTF-8 decoder.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // The macros work with any index type; size_t keeps inputs of any length whole.
    const size_t length = text.size();
    bool valid = true;
    for (size_t i = 0; i < length && valid;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        valid = c >= 0;
    }
    if (valid)
        return text;

    storage.clear();
    storage.reserve(text.size() + 8);
    for (size_t i = 0; i < length;) {
        size_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            storage.append("\xEF\xBF\xBD");
        else
            storage.append(text.substr(start, i - start));
    }
    return storage;
}

} // namespace platform::url_internal

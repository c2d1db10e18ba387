/*
 * Encodes and decodes text in one pass each, appending to a string without rescanning what was
 * written.
 */
#include "platform/url/percent_encoding.h"

#include "platform/url/ascii.h"

namespace platform::url_internal {

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set)
{
    // Bytes that stay as they are are copied in runs.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (!needs_encoding(byte, set))
            continue;
        out.append(text.substr(start, i - start));
        // The byte is an unsigned char, which picks the one-byte overload and not this function
        // again.
        append_percent_encoded(out, byte, set);
        start = i + 1;
    }
    out.append(text.substr(start));
}

std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int high = -1;
        int low = -1;
        // Both digits must lie inside the text, so a final "%4" is copied as it is. Decoded bytes
        // are not looked at again: "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            high = hex_value(text[i + 1]);
            low = hex_value(text[i + 2]);
        }
        if (high >= 0 && low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace platform::url_internal

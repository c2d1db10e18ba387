#include "src/shell/boot_language.h"

#include "platform/process/child_output.h"

#include <charconv>
#include <cstdint>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace shell {

namespace {

// The bytes of the last run of characters that are not Unicode white space. Invalid UTF-8
// counts as U+FFFD, which is no white space, so it stays inside its word.
std::string_view last_word(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string_view word;
    int32_t word_start = -1;
    for (int32_t offset = 0; offset < length;) {
        int32_t start = offset;
        UChar32 code_point;
        U8_NEXT_OR_FFFD(bytes, offset, length, code_point);
        if (u_isUWhiteSpace(code_point)) {
            if (word_start >= 0)
                word = text.substr(word_start, start - word_start);
            word_start = -1;
        } else if (word_start < 0) {
            word_start = start;
        }
    }
    if (word_start >= 0)
        word = text.substr(word_start);
    return word;
}

} // namespace

InstallerLanguage parse_installer_language(std::string_view reg_output)
{
    std::string_view word = last_word(reg_output);
    if (word.starts_with('+'))
        word.remove_prefix(1);
    // from_chars takes neither a sign nor white space, so the rest must be digits alone.
    uint32_t number = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (word.empty() || error != std::errc {} || end != word.data() + word.size())
        return InstallerLanguage::None;
    switch (number & 0x3FF) {
    case 0x29:
        return InstallerLanguage::Persian;
    case 0x09:
        return InstallerLanguage::English;
    case 0x01:
        return InstallerLanguage::Arabic;
    default:
        return InstallerLanguage::Other;
    }
}

std::string_view boot_language_code(InstallerLanguage language)
{
    switch (language) {
    case InstallerLanguage::Persian:
        return "fa";
    case InstallerLanguage::English:
        return "en";
    case InstallerLanguage::Arabic:
        return "ar";
    case InstallerLanguage::None:
    case InstallerLanguage::Other:
        break;
    }
    return "";
}

std::string read_boot_language(std::span<const std::string> registry_keys)
{
    for (const std::string& key : registry_keys) {
        // A `reg` that cannot be started or read gives nothing for this key; its exit status
        // says nothing the output does not.
        auto output = platform::run_for_output({ "reg", "query", key, "/v", "Installer Language" });
        if (!output)
            continue;
        InstallerLanguage language = parse_installer_language(*output);
        if (language != InstallerLanguage::None)
            return std::string(boot_language_code(language));
    }
    return {};
}

} // namespace shell

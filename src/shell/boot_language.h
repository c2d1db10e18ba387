#pragma once

// The boot language: the language the user chose in the installer, which the installer keeps
// in the registry value "Installer Language" as a Windows language identifier. The page reads
// it from `window.__KV_BOOT_LANG` before it knows the user's own choice.

#include <span>
#include <string>
#include <string_view>

namespace shell {

// What one `reg query` run said.
enum class InstallerLanguage {
    None, // nothing usable was printed: the next registry key is tried
    Other, // a language the shell has no boot language for: the search ends with none
    Persian,
    English,
    Arabic,
};

// Any thread. Reads the language identifier from `reg query` output: the last word, split at
// Unicode white space, must be an unsigned 32-bit decimal number with at most one leading "+";
// its primary-language part (the low ten bits) decides.
InstallerLanguage parse_installer_language(std::string_view reg_output);

// Any thread. "fa", "en", "ar", or the empty text for None and Other.
std::string_view boot_language_code(InstallerLanguage language);

// Main thread (it holds the caller until each `reg` ends, with no time limit). Asks `reg` for
// "Installer Language" under each key in turn, until one answers with a language.
std::string read_boot_language(std::span<const std::string> registry_keys);

} // namespace shell

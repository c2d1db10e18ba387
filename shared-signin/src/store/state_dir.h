#pragma once

// The sign-in state directory: the per-user folder that holds the device lock and the sign-out
// marker. Its place and name are shared with the maker's other programs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shared_signin {

// Any thread. KAVEL_SIGNIN_DIR when set and not empty; otherwise XDG_RUNTIME_DIR (when set and
// not empty) or the system's temporary folder, joined with state_dir_name of HOME.
std::filesystem::path signin_state_dir();

// Any thread. "kavel-signin-" and eight lower-case hexadecimal digits: the low 32 bits of the
// 64-bit FNV-1a hash of `home`'s bytes. No home, or one that is not UTF-8, hashes no bytes.
std::string state_dir_name(std::optional<std::string_view> home);

} // namespace shared_signin

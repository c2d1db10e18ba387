#pragma once

// The sign-out marker "signed-out-at" of the sign-in state directory: the time of the last sign
// out everywhere, which every running program of the maker watches.

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace shared_signin {

// Any thread; takes no lock. The marker's value; 0 when it is missing, unreadable, not UTF-8,
// or holds no number.
int64_t read_signed_out_at(const std::filesystem::path& state_dir);

// Any thread. The marker's text read as a number: Unicode white space around it removed, then a
// signed 64-bit decimal with an optional sign. 0 for anything else.
int64_t parse_signed_out_at(std::string_view text);

// Any thread. Makes the folder if needed and writes the value and "\n"; failures are ignored,
// as a sign-out still counts when its marker could not be written.
void write_signed_out_at(const std::filesystem::path& state_dir, int64_t value);

} // namespace shared_signin

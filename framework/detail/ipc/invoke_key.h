#pragma once

// The run's invoke key: made once per run from the system random source and handed only to the
// host API script, which sends it with every call.

#include <expected>
#include <string>

namespace framework::detail {

// Any thread. 32 random bytes as 64 lower-case hex digits.
std::expected<std::string, std::string> make_invoke_key();

} // namespace framework::detail

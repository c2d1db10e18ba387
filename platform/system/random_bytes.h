#pragma once

// The system random source.

#include <expected>
#include <span>
#include <string>

namespace platform {

// Any thread; may block until the system's random source is ready, early in a boot. Fills every
// byte of `bytes`, or gives the system's text when the source fails.
std::expected<void, std::string> fill_random_bytes(std::span<unsigned char> bytes);

} // namespace platform

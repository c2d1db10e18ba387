#pragma once

// kavel_open_app_window: starts another instance of this program on an address of the panel
// host, which that instance takes as its panel address.

#include "framework/command_call.h"

#include <expected>
#include <string>

namespace shell {

// Any thread. Starts the running program's own executable with `address` as its one argument,
// inheriting the environment, the working folder and the standard streams, and lets it go
// without waiting. The error is the system's text.
std::expected<void, std::string> start_other_instance(const std::string& address);

// Main thread. Reads `url` and answers null once the instance has started, or
// "kavel_open_app_window: no panel address", "bad address", "foreign host refused", or the
// system's text.
void kavel_open_app_window(framework::CommandCall& call);

} // namespace shell

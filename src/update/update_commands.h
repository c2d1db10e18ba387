#pragma once

// The three commands through which the panel page updates the program: kavel_update_begin,
// then any number of kavel_update_chunk, then kavel_update_install. They share the application's
// download slot.

#include "framework/command_call.h"

namespace shell {

// Main thread, each of them: they write the file and start the installer while holding it.

// Reads `filename` and `total` (default 0); answers the new download file's path.
void kavel_update_begin(framework::CommandCall& call);
// Reads `data` (base64); appends it, tells the pages the progress, answers the bytes received.
void kavel_update_chunk(framework::CommandCall& call);
// Starts the finished download's installer, answers its path, and ends the program 0.9 seconds
// later.
void kavel_update_install(framework::CommandCall& call);

} // namespace shell

#pragma once

// The application context is built on a thread of its own whose stack is set to 8 MiB, not left
// to the platform: the builder makes about 190 records in one straight run, and the size it runs
// in is then the same on every desktop and in every build (a sanitizer build's frames are
// larger), rather than whatever a main thread or a default thread was given.

#include "framework/config/app_context.h"

namespace shell {

// Main thread; waits until the context is made. Aborts when the thread cannot be started or the
// builder fails inside it.
framework::config::AppContext build_app_context_on_own_thread(framework::config::EmbeddedAssets assets);

} // namespace shell

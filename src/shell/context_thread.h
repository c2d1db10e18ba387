#pragma once

// The application context is built on a thread of its own with a large stack: the builder is
// one long straight run over thousands of records, deeper than a desktop's default main-thread
// stack is guaranteed to allow.

#include "config/app_context.h"

namespace shell {

// Main thread; waits until the context is made. Aborts when the thread cannot be started or the
// builder fails inside it.
config::AppContext build_app_context_on_own_thread(config::EmbeddedAssets assets);

} // namespace shell

#include "src/signin/gate_fallback.h"

namespace shell {

// This build has no gate commands to wait for.
void gate_watchdog(framework::Window) { }

} // namespace shell

#include "src/signin/gate_fallback.h"

#include "src/commands/display_name.h"
#include "src/commands/start_script.h"
#include "src/signin/gate_commands.h"
#include "src/signin/signin_wall_script.h"

#include <thread>

namespace shell {

std::string gate_fallback_script(std::string_view title)
{
    // The wall runs only once per window unless told otherwise; the forced offline state keeps
    // it from asking a server that has had its chance already.
    return page_switch("__KV_GATE_FORCE_OFFLINE", true) + page_switch("__KV_GATE_STARTED", false)
        + signin_wall_start_script(title);
}

void run_gate_fallback(framework::Window& main_window)
{
    if (GATE_REPORTED.load())
        return;
    // The display name as of now: the user's language may have changed since start-up.
    static_cast<void>(main_window.eval(gate_fallback_script(display_name())));
    static_cast<void>(main_window.show());
}

void gate_watchdog(framework::Window main_window)
{
    std::this_thread::sleep_for(gate_fallback_delay);
    run_gate_fallback(main_window);
}

} // namespace shell

#include "src/shell/main_window_scripts.h"

#include "src/commands/start_script.h"
#include "src/windows/bridge_and_guard_script.h"

namespace shell {

std::string bridge_start_script(std::string_view panel_address, std::string_view boot_language)
{
    return start_script({ { "__KV_PANEL_URL", panel_address }, { "__KV_BOOT_LANG", boot_language } },
        bridge_and_guard_script());
}

} // namespace shell

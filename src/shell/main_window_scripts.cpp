#include "src/shell/main_window_scripts.h"

#include "platform/text/script_string_literal.h"
#include "src/signin/signin_wall_script.h"
#include "src/windows/bridge_and_guard_script.h"

namespace shell {

std::string bridge_start_script(std::string_view panel_address, std::string_view boot_language)
{
    std::string script = "window.__KV_PANEL_URL=";
    script += platform::script_string_literal(panel_address);
    script += ";\nwindow.__KV_BOOT_LANG=";
    script += platform::script_string_literal(boot_language);
    script += ";\n";
    script += bridge_and_guard_script();
    return script;
}

std::string signin_wall_start_script(std::string_view title)
{
    std::string script = "window.__KV_GATE_TITLE=";
    script += platform::script_string_literal(title);
    script += ";\n";
    script += signin_wall_script();
    return script;
}

} // namespace shell

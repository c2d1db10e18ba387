/*
 * Builds script text that sets page globals, as strings ahead of a script or as a lone boolean
 * switch.
 */
#include "src/commands/start_script.h"

#include "platform/text/script_string_literal.h"

namespace shell {

std::string start_script(std::initializer_list<PageGlobal> globals, std::string_view script)
{
    std::string text;
    for (const PageGlobal& global : globals) {
        text += "window.";
        text += global.name;
        text += "=";
        // Only the value is escaped. The name goes in raw, so it must already be a valid
        // identifier.
        text += platform::script_string_literal(global.value);
        text += ";\n";
    }
    text += script;
    return text;
}

std::string page_switch(std::string_view name, bool value)
{
    std::string text = "window.";
    text += name;
    text += value ? "=true;" : "=false;";
    return text;
}

} // namespace shell

#include "src/main/bridge_and_guard.h"

#include "page_scripts.h"

namespace shell {

const std::string& bridge_and_guard_script()
{
    static const std::string text = [] {
        std::string script(page_scripts::desktop_bridge);
        // A bridge whose last line is a comment without a line feed would swallow the guard's
        // first line.
        if (!script.empty() && script.back() != '\n')
            script += '\n';
        script += page_scripts::launcher_guard;
        return script;
    }();
    return text;
}

} // namespace shell

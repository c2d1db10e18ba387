#include "src/windows/bridge_and_guard_script.h"

#include "config/settings/build_settings.h"
#include "page_scripts_windows.h"
#include "platform/text/script_string_literal.h"

#include <string>

namespace shell {

namespace {

// Quotes included: the text is valid script with or without the value in its place, and a
// placeholder left unfilled matches no host.
constexpr std::string_view MAKER_DOMAIN_PLACEHOLDER = "\"@KAVEL_MAKER_DOMAIN@\"";

} // namespace

std::string_view bridge_and_guard_script()
{
    static const std::string script = platform::fill_script_placeholder(
        page_scripts::bridge_and_guard, MAKER_DOMAIN_PLACEHOLDER, config::build_settings().maker_domain);
    return script;
}

} // namespace shell

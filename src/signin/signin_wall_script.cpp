#include "src/signin/signin_wall_script.h"

#include "config/settings/build_settings.h"
#include "page_scripts_signin.h"
#include "platform/text/script_string_literal.h"
#include "platform/url/url.h"
#include "src/commands/start_script.h"

#include <string>

namespace shell {

namespace {

// Quotes included: the text is valid script with or without the value in its place, and a
// placeholder left unfilled is no page's origin, so the wall then stands down everywhere.
constexpr std::string_view WEB_ORIGIN_PLACEHOLDER = "\"@KAVEL_WEB_ORIGIN@\"";

// The origin as the engine writes a page's `location.origin`: lower case, no default port.
std::string page_origin_of_web_origin()
{
    auto origin = platform::parse_url(config::build_settings().web_origin);
    return origin ? origin->origin() : std::string();
}

} // namespace

std::string_view signin_wall_script()
{
    static const std::string script = platform::fill_script_placeholder(
        page_scripts::signin_wall, WEB_ORIGIN_PLACEHOLDER, page_origin_of_web_origin());
    return script;
}

std::string signin_wall_start_script(std::string_view title)
{
    return start_script({ { "__KV_GATE_TITLE", title } }, signin_wall_script());
}

} // namespace shell

#include "src/offline/offline_page_document.h"

#include "page_scripts_offline.h"
#include "platform/text/html_escape.h"
#include "platform/text/script_string_literal.h"
#include "src/offline/page_template.h"

#include <array>

namespace shell {

namespace {

// A literal placed inside a script element. The element ends at the first "</script" whatever
// the script's own syntax says, and "<!--" changes how the rest is read, so no "<" may stand in
// it as itself.
std::string script_literal_inside_element(std::string_view value)
{
    std::string literal;
    for (char c : platform::script_string_literal(value)) {
        if (c == '<')
            literal += "\\u{3c}";
        else
            literal += c;
    }
    return literal;
}

} // namespace

std::string offline_status_text(int web_error_status)
{
    return "\u06a9\u062f\u0650 \u062e\u0637\u0627 \u00b7 error " + std::to_string(web_error_status);
}

std::string offline_page_document(
    std::string_view title, int web_error_status, std::string_view retry_address)
{
    std::string escaped_title = platform::html_escape(title);
    std::string escaped_status = platform::html_escape(offline_status_text(web_error_status));
    std::string retry_literal = script_literal_inside_element(retry_address);
    std::array slots {
        TemplateSlot { "title", escaped_title },
        TemplateSlot { "status", escaped_status },
        TemplateSlot { "retry_address", retry_literal },
    };
    return fill_page_template(page_scripts::offline_page, slots);
}

} // namespace shell

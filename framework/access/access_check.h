#pragma once

// The per-call access check: consulted for every page call before the call is routed, so that a
// refused call never reaches any command code.
//
// Runs on the event-loop thread (any thread would do: it only reads the rules).

#include "framework/access/access_rules.h"

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace framework::access {

// Where the calling page comes from, as the framework sees it.
struct CallOrigin {
    enum class Kind {
        // The application's own asset origin.
        Local,
        // Anything else; the address is the calling frame's address or origin text. Text that is
        // no address ("null" for an opaque origin, or empty) matches no remote pattern.
        Remote,
    };
    Kind kind;
    std::string_view address;
};

// The entries that grant the call: a view into `rules`, valid as long as they are. It is the first
// run of consecutive granting entries of the command, which with the built-in origins is every
// granting entry. On refusal, the text "Command {} not allowed by ACL" with the name as sent.
std::expected<std::span<const AccessEntry>, std::string> check_access(const AccessRules& rules,
    std::string_view command_key, std::string_view window_label, std::string_view webview_label,
    const CallOrigin& origin);

} // namespace framework::access

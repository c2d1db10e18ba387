#pragma once

// The panel address: the panel page on the panel host that the main window opens. It is fixed
// once at start-up, before the framework starts, and only read afterwards.

#include <span>
#include <string>
#include <string_view>

namespace platform {
struct Url;
}

namespace shell {

// "https://", the panel host (with the test variant's port), "/app/worldloom?standalone=1&sv=1.1.0.17".
// Hosts are compared with this address, never with a command-line override; the two share their
// host by construction. Any thread.
const std::string& builtin_panel_address();

// `command_line` starts with the program's own path. The first argument after it replaces the
// built-in address only when is_instance_panel_address holds for it; it is then kept in the URL
// parser's serialised form. Anything else, and every later argument, is ignored without a
// message. Any thread.
std::string choose_panel_address(std::span<const std::string_view> command_line);

// True when `address` is an https address of the origin of `panel`: the same host, both in the
// URL parser's serialised form (lower case, international names in ASCII), and the same port.
// User information, path, query and fragment may differ. Any thread.
bool is_panel_origin_address(const platform::Url& address, const platform::Url& panel);

// True when `address` may be the panel address of a run: an address of the panel's origin
// without a user name or password. Any thread.
bool is_instance_panel_address(const platform::Url& address, const platform::Url& panel);

} // namespace shell

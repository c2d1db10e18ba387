#pragma once

// The address check of the commands that open panel addresses: a window of this program or
// another instance of it may show only https pages of the panel's origin.

#include "platform/url/url.h"

#include <expected>
#include <string>
#include <string_view>

namespace shell {

// Each command words the three refusals in its own way.
struct OpenedAddressRefusals {
    std::string_view no_panel_address; // the built-in panel address does not parse
    std::string_view bad_address; // the address does not parse as an absolute address
    std::string_view foreign_host; // not https, or not of the panel's origin
};

// Where the address goes: to a window of this program, or to another instance as its panel
// address, which that instance's start-up takes only without a user name or password.
enum class OpenedIn { Window, OtherInstance };

struct OpenedAddress {
    platform::Url panel; // the built-in panel address
    platform::Url address;
};

// Any thread. Both addresses parsed, or the refusal's text.
std::expected<OpenedAddress, std::string> check_opened_address(
    std::string_view address, OpenedIn opened_in, const OpenedAddressRefusals& refusals);

} // namespace shell

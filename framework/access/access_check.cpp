/*
 * Decides whether one page call may run, by looking up the command's name in the resolved rules.
 * The deny list is asked first and refuses on the name alone, whatever the window or origin. After
 * that, an allow-list entry must fit both the caller's origin and one of its labels. Every refusal
 * carries the same text, so the caller cannot tell which test failed.
 */
#include "framework/access/access_check.h"

#include "platform/url/url.h"

#include <algorithm>
#include <optional>

namespace framework::access {

namespace {

std::string refusal(std::string_view command_key)
{
    std::string text = "Command ";
    text.append(command_key).append(" not allowed by ACL");
    return text;
}

bool any_label_matches(const std::vector<LabelPattern>& patterns, std::string_view label)
{
    return std::ranges::any_of(patterns, [&](const LabelPattern& p) { return label_matches(p, label); });
}

// `address` is the parsed remote address, or nullopt for a local call.
bool entry_grants(const AccessEntry& entry, const std::optional<platform::Url>& address,
    std::string_view window_label, std::string_view webview_label)
{
    const auto* remote = std::get_if<RemotePattern>(&entry.context);
    // A local call needs an entry without a remote pattern, and a remote call needs one whose
    // pattern fits; neither kind of entry stands in for the other.
    bool origin_matches = address ? remote && remote_matches(*remote, *address) : !remote;
    if (!origin_matches)
        return false;
    // One matching label is enough: an entry that lists only the window "main" grants every web
    // view inside it.
    return any_label_matches(entry.webview_labels, webview_label)
        || any_label_matches(entry.window_labels, window_label);
}

} // namespace

std::expected<std::span<const AccessEntry>, std::string> check_access(const AccessRules& rules,
    std::string_view command_key, std::string_view window_label, std::string_view webview_label,
    const CallOrigin& origin)
{
    if (rules.deny_list.contains(command_key))
        return std::unexpected(refusal(command_key));
    auto found = rules.allow_list.find(command_key);
    if (found == rules.allow_list.end())
        return std::unexpected(refusal(command_key));

    // Parsed once for all entries; an address that does not parse matches no remote entry, and
    // because it is remote it matches no local entry either.
    std::optional<platform::Url> address;
    if (origin.kind == CallOrigin::Kind::Remote) {
        auto parsed = platform::parse_url(origin.address);
        if (!parsed)
            return std::unexpected(refusal(command_key));
        address = std::move(*parsed);
    }

    const std::vector<AccessEntry>& entries = found->second;
    auto grants
        = [&](const AccessEntry& entry) { return entry_grants(entry, address, window_label, webview_label); };
    auto first = std::ranges::find_if(entries, grants);
    if (first == entries.end())
        return std::unexpected(refusal(command_key));
    // With entries that grant, grant, refuse and grant, the result holds the first two, since a
    // span cannot skip an element.
    auto last = std::find_if_not(first, entries.end(), grants);
    return std::span<const AccessEntry>(first, last);
}

} // namespace framework::access

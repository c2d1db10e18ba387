
#include "config/build_access_rules.h"

#include "config/settings/build_settings.h"
#include "framework/access/framework_commands.h"

#include <array>
#include <string_view>

namespace config {

// The rules are made of the framework's access types throughout.
using namespace framework::access;

namespace {

// The application's own commands: the shell's, and three that the maker's sibling service
// grants to the same pages although this program answers none of them. The shell's command
// table cannot be read from here, below it; the shell's tests hold this list against it.
constexpr std::array<std::string_view, 20> application_commands {
    "veska_devtools",
    "veska_private_window",
    "veska_set_options",
    "kavel_app_ready",
    "kavel_gate_open",
    "kavel_gate_show",
    "kavel_open_app_window",
    "kavel_open_window",
    "kavel_signin_forget",
    "kavel_signin_forget_here",
    "kavel_signin_mint",
    "kavel_signin_share",
    "kavel_signin_state",
    "kavel_update_begin",
    "kavel_update_chunk",
    "kavel_update_install",
    "kavel_window_ctl",
    "tts_available",
    "tts_speak",
    "tts_stop",
};

// The order in which the "core" manifest's default set names the services' default sets.
constexpr std::array<std::string_view, 9> core_default_order {
    "path",
    "event",
    "window",
    "webview",
    "app",
    "image",
    "resources",
    "menu",
    "tray",
};

// Panel windows that the page opens under other labels ("kavel-game" among them) get no command.
constexpr std::array<std::string_view, 3> granted_window_labels {
    "main",
    "kavel-battle-*",
    "private-*",
};

constexpr std::string_view core_manifest_key = "core";
constexpr std::string_view default_set_identifier = "default";

std::string permission_identifier(std::string_view prefix, std::string_view command)
{
    std::string identifier(prefix);
    for (char c : command)
        identifier.push_back(c == '_' ? '-' : c);
    return identifier;
}

// Adds the allow- and the deny- permission of one command; returns the allow- identifier.
std::string add_command_permissions(PermissionManifest& manifest, std::string_view command)
{
    Permission allow { permission_identifier("allow-", command), { std::string(command) }, {} };
    Permission deny { permission_identifier("deny-", command), {}, { std::string(command) } };
    std::string allow_identifier = allow.identifier;
    manifest.permissions.emplace(allow.identifier, std::move(allow));
    manifest.permissions.emplace(deny.identifier, std::move(deny));
    return allow_identifier;
}

PermissionSet default_set(std::vector<std::string> members)
{
    return { std::string(default_set_identifier), "", std::move(members) };
}

std::string service_manifest_key(std::string_view service)
{
    return std::string(core_manifest_key) + ":" + std::string(service);
}

std::string framework_command_key(std::string_view service, std::string_view command)
{
    return "plugin:" + std::string(service) + "|" + std::string(command);
}

// The four entries that every granted command carries, each pattern parsed here once.
std::vector<AccessEntry> granted_entries()
{
    const BuildSettings& settings = build_settings();
    std::vector<LabelPattern> windows;
    for (auto label : granted_window_labels)
        windows.push_back(parse_label_pattern(label));

    auto remote = [&](const std::string& pattern) {
        return AccessEntry { parse_remote_pattern_or_abort(pattern), windows, {} };
    };
    std::vector<AccessEntry> entries;
    entries.push_back(AccessEntry { LocalOrigin {}, windows, {} });
    entries.push_back(remote(https_origin_for(settings.web_host)));
    entries.push_back(remote(https_origin_for(settings.sibling_host)));
    entries.push_back(remote(https_origin_for("*." + settings.maker_domain)));
    return entries;
}

} // namespace

AccessRules build_access_rules()
{
    AccessRules rules;
    const std::vector<AccessEntry> entries = granted_entries();

    PermissionManifest& application = rules.manifests[std::string(application_manifest_key)];
    for (auto command : application_commands) {
        add_command_permissions(application, command);
        rules.allow_list.emplace(std::string(command), entries);
    }

    PermissionManifest& core = rules.manifests[std::string(core_manifest_key)];
    std::vector<std::string> core_members;
    for (auto service : core_default_order)
        core_members.push_back(service_manifest_key(service) + ":" + std::string(default_set_identifier));
    core.default_set = default_set(std::move(core_members));

    for (const FrameworkService& service : framework_services()) {
        PermissionManifest& manifest = rules.manifests[service_manifest_key(service.name)];
        std::vector<std::string> granted;
        for (const FrameworkCommand& command : service.commands) {
            std::string allow = add_command_permissions(manifest, command.name);
            if (command.grant != CommandGrant::Granted)
                continue;
            granted.push_back(std::move(allow));
            rules.allow_list.emplace(framework_command_key(service.name, command.name), entries);
        }
        manifest.default_set = default_set(std::move(granted));
    }

    rules.application_rules = rules.manifests.contains(application_manifest_key);
    return rules;
}

} // namespace config

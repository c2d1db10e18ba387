#include "config/build_access_rules.h"
#include "framework/access/access_rules.h"
#include "framework/access/framework_commands.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using framework::access::AccessRules;

const AccessRules& rules()
{
    static const AccessRules built = config::build_access_rules();
    return built;
}

TEST(AccessRules, ManifestsHaveTheirPermissionsAndDefaultSets)
{
    struct {
        const char* key;
        std::size_t permissions;
        std::optional<std::size_t> default_members;
    } cases[] = {
        { "__app-acl__", 40, std::nullopt },
        { "core", 0, 9 },
        { "core:app", 30, 8 },
        { "core:event", 8, 4 },
        { "core:image", 10, 5 },
        { "core:menu", 44, 22 },
        { "core:path", 16, 8 },
        { "core:resources", 2, 1 },
        { "core:tray", 24, 12 },
        { "core:webview", 36, 4 },
        { "core:window", 156, 28 },
    };
    ASSERT_EQ(rules().manifests.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto found = rules().manifests.find(c.key);
        ASSERT_NE(found, rules().manifests.end());
        const framework::access::PermissionManifest& manifest = found->second;
        EXPECT_EQ(manifest.permissions.size(), c.permissions);
        EXPECT_TRUE(manifest.sets.empty());
        ASSERT_EQ(manifest.default_set.has_value(), c.default_members.has_value());
        if (manifest.default_set) {
            EXPECT_EQ(manifest.default_set->identifier, "default");
            EXPECT_EQ(manifest.default_set->description, "");
            EXPECT_EQ(manifest.default_set->permissions.size(), *c.default_members);
        }
    }
}

TEST(AccessRules, CoreDefaultSetNamesTheServicesSetsInOrder)
{
    const std::vector<std::string> expected {
        "core:path:default",
        "core:event:default",
        "core:window:default",
        "core:webview:default",
        "core:app:default",
        "core:image:default",
        "core:resources:default",
        "core:menu:default",
        "core:tray:default",
    };
    EXPECT_EQ(rules().manifests.at("core").default_set->permissions, expected);
}

TEST(AccessRules, PermissionsAreNamedAfterTheirOneCommand)
{
    struct {
        const char* manifest;
        const char* identifier;
        std::vector<std::string> allowed;
        std::vector<std::string> denied;
    } cases[] = {
        { "__app-acl__", "allow-kavel-signin-forget-here", { "kavel_signin_forget_here" }, {} },
        { "__app-acl__", "deny-veska-private-window", {}, { "veska_private_window" } },
        { "__app-acl__", "allow-tts-stop", { "tts_stop" }, {} },
        { "core:window", "allow-internal-toggle-maximize", { "internal_toggle_maximize" }, {} },
        { "core:window", "deny-set-size", {}, { "set_size" } },
        { "core:resources", "allow-close", { "close" }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        const auto& permissions = rules().manifests.at(c.manifest).permissions;
        auto found = permissions.find(c.identifier);
        ASSERT_NE(found, permissions.end());
        EXPECT_EQ(found->second.identifier, c.identifier);
        EXPECT_EQ(found->second.commands_allowed, c.allowed);
        EXPECT_EQ(found->second.commands_denied, c.denied);
    }
}

// The default sets are what a reader of the manifests takes for the grant; they must say exactly
// what the allow-list does, service by service.
TEST(AccessRules, ServiceDefaultSetsMatchTheAllowList)
{
    for (const framework::access::FrameworkService& service : framework::access::framework_services()) {
        SCOPED_TRACE(std::string(service.name));
        const auto& manifest = rules().manifests.at("core:" + std::string(service.name));
        std::set<std::string> from_set;
        for (const std::string& identifier : manifest.default_set->permissions) {
            const framework::access::Permission& permission = manifest.permissions.at(identifier);
            ASSERT_EQ(permission.commands_allowed.size(), 1u) << identifier;
            from_set.insert(permission.commands_allowed.front());
        }
        std::set<std::string> from_allow_list;
        const std::string prefix = "plugin:" + std::string(service.name) + "|";
        for (const auto& [key, entries] : rules().allow_list)
            if (key.starts_with(prefix))
                from_allow_list.insert(key.substr(prefix.size()));
        EXPECT_EQ(from_set, from_allow_list);
    }
}

TEST(AccessRules, AllowListGivesEveryCommandTheSameFourEntries)
{
    EXPECT_EQ(rules().allow_list.size(), 112u);
    EXPECT_TRUE(rules().deny_list.empty());
    EXPECT_TRUE(rules().application_rules);

    const std::vector<std::string> windows { "main", "kavel-battle-*", "private-*" };
    const char* remote[]
        = { "https://localhost:47443", "https://localhost:47443", "https://*.localhost:47443" };
    std::size_t application_keys = 0;
    for (const auto& [key, entries] : rules().allow_list) {
        SCOPED_TRACE(key);
        application_keys += key.starts_with("plugin:") ? 0 : 1;
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_TRUE(std::holds_alternative<framework::access::LocalOrigin>(entries[0].context));
        for (std::size_t i = 0; i < 4; ++i) {
            if (i > 0) {
                const auto* pattern = std::get_if<framework::access::RemotePattern>(&entries[i].context);
                ASSERT_NE(pattern, nullptr);
                EXPECT_EQ(pattern->text, remote[i - 1]);
            }
            std::vector<std::string> texts;
            for (const auto& label : entries[i].window_labels)
                texts.push_back(label.text);
            EXPECT_EQ(texts, windows);
            EXPECT_TRUE(entries[i].webview_labels.empty());
        }
    }
    EXPECT_EQ(application_keys, 20u);
}

TEST(AccessRules, TwoBuildsAreEqual)
{
    EXPECT_EQ(config::build_access_rules(), rules());
}

TEST(FrameworkCommands, TableCountsAndNames)
{
    std::size_t total = 0;
    std::size_t granted = 0;
    for (const framework::access::FrameworkService& service : framework::access::framework_services()) {
        SCOPED_TRACE(std::string(service.name));
        std::set<std::string_view> names;
        for (const framework::access::FrameworkCommand& command : service.commands) {
            ++total;
            granted += command.grant == framework::access::CommandGrant::Granted ? 1 : 0;
            EXPECT_TRUE(names.insert(command.name).second) << "twice: " << command.name;
            // Page calls name commands byte for byte, so a stray capital or blank would make a
            // command unreachable.
            EXPECT_TRUE(!command.name.empty() && std::ranges::all_of(command.name, [](char c) {
                return (c >= 'a' && c <= 'z') || c == '_';
            })) << command.name;
        }
    }
    EXPECT_EQ(framework::access::framework_services().size(), 9u);
    EXPECT_EQ(total, 163u);
    EXPECT_EQ(granted, 92u);
}

} // namespace

#pragma once

// The access rules: which window, web view and origin may call which command. They are built
// once with the application context and only read afterwards, so any thread may read them.

#include "framework/access/label_pattern.h"
#include "framework/access/remote_pattern.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace framework::access {

struct Permission {
    // "allow-" or "deny-" and the command's name with each "_" turned into "-".
    std::string identifier;
    std::vector<std::string> commands_allowed;
    std::vector<std::string> commands_denied;

    bool operator==(const Permission&) const = default;
};

struct PermissionSet {
    // A set is referred to by its manifest's key, a colon and this, as in "core:app:default".
    std::string identifier;
    std::string description;
    // Permission identifiers of the same manifest, or names of other sets.
    std::vector<std::string> permissions;

    bool operator==(const PermissionSet&) const = default;
};

struct PermissionManifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, Permission, std::less<>> permissions;
    std::map<std::string, PermissionSet, std::less<>> sets;

    bool operator==(const PermissionManifest&) const = default;
};

// Pages served from the application's own built-in assets.
struct LocalOrigin {
    bool operator==(const LocalOrigin&) const = default;
};

using CallContext = std::variant<LocalOrigin, RemotePattern>;

struct AccessEntry {
    CallContext context;
    std::vector<LabelPattern> window_labels;
    std::vector<LabelPattern> webview_labels;

    bool operator==(const AccessEntry&) const = default;
};

// Keyed by the command's name as pages send it: the application's commands by their own name,
// the framework's as "plugin:<service>|<command>". The transparent comparison lets a call's
// name be looked up without copying it.
using CommandAccess = std::map<std::string, std::vector<AccessEntry>, std::less<>>;

struct AccessRules {
    // Every permission that could be granted, by manifest key. Read only while the rules are made.
    std::map<std::string, PermissionManifest, std::less<>> manifests;
    // The resolved grant: what the check reads on every call.
    CommandAccess allow_list;
    CommandAccess deny_list;
    // True when the application carries its own manifest, so that its commands are checked just as
    // the framework's are.
    bool application_rules = false;

    bool operator==(const AccessRules&) const = default;
};

// The key of the application's own manifest.
inline constexpr std::string_view application_manifest_key = "__app-acl__";

} // namespace framework::access

#pragma once

// This program's access rules: its own commands and the framework's that its pages may call,
// from which windows and origins.

#include "framework/access/access_rules.h"

namespace config {

// Builds the manifests, the allow-list and the deny-list, parsing every pattern once. A pattern
// that does not parse ends the process; the built-in ones all parse. Any thread.
framework::access::AccessRules build_access_rules();

} // namespace config

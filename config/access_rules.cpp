/*
 * Returns a value-initialised AccessRules, which has no fields to fill.
 */
#include "config/access_rules.h"

namespace config {

AccessRules build_access_rules()
{
    return {};
}

} // namespace config

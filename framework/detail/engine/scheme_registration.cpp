#include "framework/detail/engine/scheme_registration.h"

#include "framework/detail/app_shared.h"

#include <string>

namespace framework::detail {

gpointer new_weak_app(const std::shared_ptr<AppShared>& app)
{
    return new std::weak_ptr<AppShared>(app);
}

void free_weak_app(gpointer data)
{
    delete static_cast<std::weak_ptr<AppShared>*>(data);
}

std::shared_ptr<AppShared> lock_weak_app(gpointer data)
{
    return static_cast<std::weak_ptr<AppShared>*>(data)->lock();
}

void register_app_scheme(const std::shared_ptr<AppShared>& app, std::string_view scheme,
    WebKitURISchemeRequestCallback handler, SchemeAccess access)
{
    std::string name(scheme);
    WebKitWebContext* context = app->web_context.get();
    webkit_web_context_register_uri_scheme(context, name.c_str(), handler, new_weak_app(app), free_weak_app);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    if (access == SchemeAccess::CorsEnabled)
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

} // namespace framework::detail

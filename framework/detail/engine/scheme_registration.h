#pragma once

// The custom schemes of an application (its asset origin, its page calls) on its web context, and
// how their handlers find the application again.

#include <memory>
#include <string_view>
#include <webkit2/webkit2.h>

namespace framework::detail {

struct AppShared;

// Data for the engine's scheme callbacks, which outlive nothing but the web context.
gpointer new_weak_app(const std::shared_ptr<AppShared>& app);
void free_weak_app(gpointer data);
std::shared_ptr<AppShared> lock_weak_app(gpointer data);

enum class SchemeAccess { SameOriginOnly, CorsEnabled };

// Main thread. Registers a scheme of the application's own on its web context, as a secure one
// (its pages are secure contexts); its handler gets the application through lock_weak_app.
void register_app_scheme(const std::shared_ptr<AppShared>& app, std::string_view scheme,
    WebKitURISchemeRequestCallback handler, SchemeAccess access);

} // namespace framework::detail

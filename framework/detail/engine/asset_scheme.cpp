#include "framework/detail/engine/asset_scheme.h"

#include "framework/detail/app_shared.h"
#include "framework/detail/engine/scheme_registration.h"
#include "platform/glib/owned.h"

namespace framework::detail {

namespace {

void finish_not_found(WebKitURISchemeRequest* request)
{
    platform::GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such asset"));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void handle_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto app = lock_weak_app(data);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    std::string path = raw_path && *raw_path ? raw_path : "/";
    if (path == "/")
        path = "/index.html";
    platform::GCharPtr decoded(g_uri_unescape_string(path.c_str(), nullptr));
    auto bytes = app && decoded ? lookup_asset(app->context, decoded.get()) : std::nullopt;
    if (!bytes) {
        finish_not_found(request);
        return;
    }
    auto* sample = reinterpret_cast<const guchar*>(bytes->data());
    platform::GCharPtr type(g_content_type_guess(decoded.get(), sample, bytes->size(), nullptr));
    platform::GCharPtr mime(type ? g_content_type_get_mime_type(type.get()) : nullptr);
    if (path.ends_with(".html"))
        mime.reset(g_strdup("text/html"));
    platform::GBytesPtr stored(g_bytes_new(bytes->data(), bytes->size()));
    auto stream = platform::adopt(g_memory_input_stream_new_from_bytes(stored.get()));
    auto response
        = platform::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(bytes->size())));
    webkit_uri_scheme_response_set_content_type(
        response.get(), mime ? mime.get() : "application/octet-stream");
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

std::string app_address(std::string_view path)
{
    std::string address(app_origin);
    if (!path.starts_with('/'))
        address += '/';
    return address.append(path);
}

void register_asset_scheme(const std::shared_ptr<AppShared>& app)
{
    register_app_scheme(app, app_scheme, handle_request, SchemeAccess::SameOriginOnly);
}

} // namespace framework::detail

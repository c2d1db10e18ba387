#include "framework/detail/ipc/ipc_scheme.h"

#include "framework/core/router.h"
#include "framework/detail/app_shared.h"
#include "framework/detail/call_errors.h"
#include "framework/detail/engine/asset_scheme.h"
#include "framework/detail/engine/scheme_registration.h"
#include "framework/detail/ipc/body_reader.h"
#include "framework/detail/ipc/key_check.h"
#include "framework/detail/ipc/parked_requests.h"
#include "framework/detail/json/document.h"
#include "framework/detail/main_thread.h"
#include "framework/detail/window_construction.h"

#include <memory>

namespace framework::detail {

namespace {

std::string header(SoupMessageHeaders* headers, const char* name)
{
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    return value ? value : "";
}

void respond(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
    const std::string& allow_origin)
{
    platform::GBytesPtr bytes(g_bytes_new(body.data(), body.size()));
    auto stream = platform::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto response
        = platform::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
    webkit_uri_scheme_response_set_status(response.get(), status, reason);
    webkit_uri_scheme_response_set_content_type(response.get(), "application/json");
    auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "Content-Type, X-Host-Invoke-Key");
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The page's origin decides the access rules: the application's own asset origin is local,
// anything else (an https page, "null" for an opaque origin, nothing at all) is remote.
access::CallOrigin call_origin(const std::string& origin)
{
    if (origin == app_origin)
        return { access::CallOrigin::Kind::Local, origin };
    return { access::CallOrigin::Kind::Remote, origin };
}

std::string command_name(WebKitURISchemeRequest* request)
{
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::string_view raw = path ? path : "";
    if (raw.starts_with('/'))
        raw.remove_prefix(1);
    // Decoded as bytes, so that an escaped NUL stays in the name as the page sent it, and the
    // page's refusal names that name; a "%" that starts no escape leaves the text as it came.
    platform::GBytesPtr decoded(
        g_uri_unescape_bytes(raw.data(), static_cast<gssize>(raw.size()), nullptr, nullptr));
    if (!decoded)
        return std::string(raw);
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(decoded.get(), &size));
    return bytes ? std::string(bytes, size) : std::string();
}

void route(IncomingCall incoming, BodyText body)
{
    auto& app = *incoming.app;
    WebKitURISchemeRequest* request = incoming.request.get();
    std::string allow_origin = incoming.origin.empty() ? "*" : incoming.origin;
    std::string name = command_name(request);

    auto window = window_of_webview(webkit_uri_scheme_request_get_web_view(request));
    if (!window || !window->open) {
        finish_ipc_request(
            request, allow_origin, std::unexpected(std::string("current webview is not a WebviewWindow")));
        return;
    }

    InvokeBody invoke_body;
    const std::uint8_t* data = body.data.get();
    if (incoming.raw_bytes) {
        invoke_body = Bytes(data, data + body.size);
    } else if (body.size == 0) {
        invoke_body = nlohmann::json::object();
    } else {
        // The text is parsed where it lies and let go at once: the parsed body holds what the
        // commands read.
        auto parsed = parse_json_body({ data, body.size }, body.capacity - body.size);
        body = {};
        if (!parsed) {
            finish_ipc_request(
                request, allow_origin, std::unexpected(std::string("invalid JSON in the call's body")));
            return;
        }
        invoke_body = std::move(*parsed);
    }

    auto origin = call_origin(incoming.origin);
    auto granted = check_call_access(app.context, name, window->label, window->label, origin);
    if (!granted) {
        finish_ipc_request(request, allow_origin, std::unexpected(granted.error()));
        return;
    }

    const char* address = window->webview ? webkit_web_view_get_uri(window->webview) : nullptr;
    auto pending = std::make_shared<PendingReply>(
        incoming.app, static_cast<WebKitURISchemeRequest*>(g_object_ref(request)), allow_origin);
    CommandCall call {
        .name = name,
        .body = std::move(invoke_body),
        .webview = { .label = window->label, .window = Window(window), .url = address ? address : "" },
        .origin = incoming.origin,
        .app = AppHandle(incoming.app),
        .reply = Reply(std::move(pending)),
        .granted = *granted,
    };

    // No exception may unwind into the engine's callback.
    if (name.starts_with("plugin:")) {
        call_guarded("core command failed", [&] { handle_core_command(call); });
        return;
    }
    bool taken = false;
    if (app.invoke_handler)
        call_guarded("command handler failed", [&] { taken = app.invoke_handler(call); });
    if (!taken && call.reply.is_pending())
        call.reply.reject(command_not_found(name));
}

void handle_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto app = lock_weak_app(data);
    if (!app) {
        platform::GErrorPtr error(
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the application has ended"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    std::string origin = header(headers, "Origin");
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method && std::string_view(method) == "OPTIONS") {
        respond(request, 204, "No Content", "", origin.empty() ? "*" : origin);
        return;
    }
    // Only a POST is a call; a page that navigates a frame here gets a plain refusal.
    if (!method || std::string_view(method) != "POST") {
        respond(request, 405, "Method Not Allowed", "", origin.empty() ? "*" : origin);
        return;
    }

    if (!has_invoke_key(header(headers, invoke_key_header.data()), app->invoke_key)) {
        drop_unkeyed_call(*app, request);
        return;
    }

    IncomingCall incoming { app, platform::retain(request), origin,
        header(headers, "Content-Type").starts_with("application/octet-stream") };
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (!body) {
        route(std::move(incoming), {});
        return;
    }
    // The body is read without blocking the main loop; the call is routed once it is complete.
    read_body(std::move(incoming), platform::adopt(body), route);
}

} // namespace

PendingReply::PendingReply(
    std::weak_ptr<AppShared> app, WebKitURISchemeRequest* request, std::string allow_origin)
    : app(std::move(app))
    , request(request)
    , allow_origin(std::move(allow_origin))
{
}

PendingReply::~PendingReply()
{
    if (!request)
        return;
    // Dropped without an answer: the page's promise stays unsettled, as for a dropped call.
    auto keep = [app = this->app, request = this->request]() {
        auto owned = platform::adopt(request);
        if (auto owner = app.lock())
            park_request(*owner, std::move(owned));
    };
    if (on_main_thread())
        keep();
    else
        post_to_main(std::move(keep));
}

void register_ipc_scheme(const std::shared_ptr<AppShared>& app)
{
    // Pages of every origin call in, so the scheme answers cross-origin requests.
    register_app_scheme(app, ipc_scheme, handle_request, SchemeAccess::CorsEnabled);
}

void finish_ipc_request(
    WebKitURISchemeRequest* request, const std::string& allow_origin, const CommandResult& result)
{
    auto text = [](const nlohmann::json& value) {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    if (result)
        respond(request, 200, "OK", text(*result), allow_origin);
    else
        respond(request, 400, "Bad Request", text(result.error()), allow_origin);
}

} // namespace framework::detail

#include "framework/detail/ipc_scheme.h"

#include "framework/detail/app_core.h"
#include "framework/detail/asset_scheme.h"
#include "framework/detail/core_services.h"
#include "framework/detail/json_nesting.h"
#include "framework/detail/main_thread.h"
#include "framework/detail/text.h"

#include <cstdio>
#include <optional>
#include <span>

namespace framework::detail {

namespace {

bool same_key(std::string_view a, std::string_view b)
{
    // Compares every byte whatever the first difference, so that timing tells nothing.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string header(SoupMessageHeaders* headers, const char* name)
{
    const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    return value ? value : "";
}

void respond(WebKitURISchemeRequest* request, int status, const char* reason, std::string body,
    const std::string& allow_origin)
{
    auto* bytes = g_bytes_new(body.data(), body.size());
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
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
config::CallOrigin call_origin(const std::string& origin)
{
    if (origin == app_origin)
        return { config::CallOrigin::Kind::Local, origin };
    return { config::CallOrigin::Kind::Remote, origin };
}

std::string command_name(WebKitURISchemeRequest* request)
{
    const char* path = webkit_uri_scheme_request_get_path(request);
    std::string_view raw = path ? path : "";
    if (raw.starts_with('/'))
        raw.remove_prefix(1);
    // Decoded as bytes, so that an escaped NUL stays in the name as the page sent it, and the
    // page's refusal names that name; a "%" that starts no escape leaves the text as it came.
    GBytesPtr decoded(g_uri_unescape_bytes(raw.data(), static_cast<gssize>(raw.size()), nullptr, nullptr));
    if (!decoded)
        return std::string(raw);
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(decoded.get(), &size));
    return bytes ? std::string(bytes, size) : std::string();
}

// The call's JSON body, or nothing when it is not JSON or nests deeper than the framework reads.
std::optional<nlohmann::json> parse_json_body(std::span<const std::uint8_t> text)
{
    if (!json_nesting_within(text, max_json_nesting))
        return std::nullopt;
    auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

struct IncomingCall {
    std::shared_ptr<AppCore> app;
    GObjectPtr<WebKitURISchemeRequest> request;
    std::string origin;
    bool raw_bytes = false;
};

void route(IncomingCall incoming, GBytes* body)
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
    gsize size = 0;
    const auto* data = body ? static_cast<const std::uint8_t*>(g_bytes_get_data(body, &size)) : nullptr;
    if (incoming.raw_bytes) {
        invoke_body = Bytes(data, data + size);
    } else if (size == 0) {
        invoke_body = nlohmann::json::object();
    } else {
        auto parsed = parse_json_body({ data, size });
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

void body_read(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<IncomingCall> incoming(static_cast<IncomingCall*>(data));
    auto* output = G_OUTPUT_STREAM(source);
    GError* error = nullptr;
    g_output_stream_splice_finish(output, result, &error);
    if (error) {
        g_error_free(error);
        finish_ipc_request(incoming->request.get(), incoming->origin.empty() ? "*" : incoming->origin,
            std::unexpected(std::string("the call's body could not be read")));
        g_object_unref(output);
        return;
    }
    GBytesPtr bytes(g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(output)));
    g_object_unref(output);
    route(std::move(*incoming), bytes.get());
}

void handle_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto app = lock_weak_app(data);
    if (!app) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the application has ended");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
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

    if (!same_key(header(headers, invoke_key_header.data()), app->invoke_key)) {
        // A line and no answer: a page without the key learns nothing, not even a refusal. The
        // body is never read; the parked request is all that is kept, and only for a while.
        if (auto line = app->dropped_calls.drop(g_get_monotonic_time()))
            std::fprintf(stderr, "%s\n", line->c_str());
        park_request(*app, retain(request));
        return;
    }

    IncomingCall incoming { app, retain(request), origin,
        header(headers, "Content-Type").starts_with("application/octet-stream") };
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (!body) {
        route(std::move(incoming), nullptr);
        return;
    }
    // The body is read without blocking the main loop; the call is routed once it is complete.
    GOutputStream* sink = g_memory_output_stream_new_resizable();
    g_output_stream_splice_async(sink, body,
        static_cast<GOutputStreamSpliceFlags>(
            G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
        G_PRIORITY_DEFAULT, nullptr, body_read, new IncomingCall(std::move(incoming)));
    g_object_unref(body);
}

} // namespace

PendingReply::PendingReply(
    std::weak_ptr<AppCore> app, WebKitURISchemeRequest* request, std::string allow_origin)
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
        auto owner = app.lock();
        if (owner)
            park_request(*owner, adopt(request));
        else
            g_object_unref(request);
    };
    if (on_main_thread())
        keep();
    else
        post_to_main(std::move(keep));
}

void register_ipc_scheme(const std::shared_ptr<AppCore>& app)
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

namespace {

void end_parked(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* why)
{
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, code, why));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

} // namespace

void park_request(AppCore& app, GObjectPtr<WebKitURISchemeRequest> request)
{
    while (app.unanswered.size() >= max_parked_requests) {
        end_parked(app.unanswered.front().get(), G_IO_ERROR_CONNECTION_CLOSED, "the call was never answered");
        app.unanswered.pop_front();
    }
    app.unanswered.push_back(std::move(request));
}

void finish_parked_requests(AppCore& app)
{
    for (auto& request : app.unanswered)
        end_parked(request.get(), G_IO_ERROR_CANCELLED, "the application has ended");
    app.unanswered.clear();
}

} // namespace framework::detail

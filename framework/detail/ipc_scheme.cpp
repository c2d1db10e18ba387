#include "framework/detail/ipc_scheme.h"

#include "framework/detail/app_core.h"
#include "framework/detail/asset_scheme.h"
#include "framework/detail/core_services.h"
#include "framework/detail/json_document.h"
#include "framework/detail/main_thread.h"
#include "framework/detail/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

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

struct IncomingCall {
    std::shared_ptr<AppCore> app;
    GObjectPtr<WebKitURISchemeRequest> request;
    std::string origin;
    bool raw_bytes = false;
};

// The body as it was read: the bytes, with room after them that the JSON parser may read.
struct BodyText {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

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

// Reads a call's body into one buffer in large blocks. The engine hands the body over as a
// pollable stream that has it all in memory, so it is normally read through at once, without a
// turn of the main loop; a stream that would block is waited for without blocking the loop.
struct BodyReader {
    static constexpr std::size_t first_block = 64 * 1024;

    IncomingCall incoming;
    GObjectPtr<GInputStream> stream;
    BodyText text;

    // Room for at least one more block, and the parser's padding after whatever it gets.
    void make_room()
    {
        std::size_t wanted = text.size + std::max(first_block, text.size) + json_text_padding;
        if (text.capacity - text.size >= first_block + json_text_padding)
            return;
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
        if (text.size)
            std::memcpy(grown.get(), text.data.get(), text.size);
        text.data = std::move(grown);
        text.capacity = wanted;
    }

    std::size_t room() const { return text.capacity - text.size - json_text_padding; }

    void fail(GError* error)
    {
        g_error_free(error);
        finish_ipc_request(incoming.request.get(), incoming.origin.empty() ? "*" : incoming.origin,
            std::unexpected(std::string("the call's body could not be read")));
    }

    // Main thread. Reads what the stream has; true when the reader is done with (routed or failed).
    static bool read_on(std::unique_ptr<BodyReader>& reader)
    {
        auto* pollable = G_POLLABLE_INPUT_STREAM(reader->stream.get());
        while (true) {
            reader->make_room();
            GError* error = nullptr;
            gssize got = g_pollable_input_stream_read_nonblocking(
                pollable, reader->text.data.get() + reader->text.size, reader->room(), nullptr, &error);
            if (got > 0) {
                reader->text.size += static_cast<std::size_t>(got);
                continue;
            }
            if (got == 0) {
                g_input_stream_close(reader->stream.get(), nullptr, nullptr);
                route(std::move(reader->incoming), std::move(reader->text));
                return true;
            }
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
                g_error_free(error);
                GSource* source = g_pollable_input_stream_create_source(pollable, nullptr);
                // Each wait is a source of its own, which hands the reader on to the next.
                GPollableSourceFunc ready = [](GObject*, gpointer data) -> gboolean {
                    std::unique_ptr<BodyReader> reader(static_cast<BodyReader*>(data));
                    if (!read_on(reader))
                        reader.release();
                    return G_SOURCE_REMOVE;
                };
                g_source_set_callback(source, G_SOURCE_FUNC(ready), reader.get(), nullptr);
                g_source_attach(source, g_main_context_get_thread_default());
                g_source_unref(source);
                return false;
            }
            reader->fail(error);
            return true;
        }
    }

    // For a stream that cannot be polled: one asynchronous read per block.
    static void read_async(std::unique_ptr<BodyReader> reader)
    {
        reader->make_room();
        BodyReader* raw = reader.release();
        g_input_stream_read_async(
            raw->stream.get(), raw->text.data.get() + raw->text.size, raw->room(), G_PRIORITY_DEFAULT,
            nullptr,
            [](GObject*, GAsyncResult* result, gpointer data) {
                std::unique_ptr<BodyReader> reader(static_cast<BodyReader*>(data));
                GError* error = nullptr;
                gssize got = g_input_stream_read_finish(reader->stream.get(), result, &error);
                if (got < 0) {
                    reader->fail(error);
                } else if (got == 0) {
                    route(std::move(reader->incoming), std::move(reader->text));
                } else {
                    reader->text.size += static_cast<std::size_t>(got);
                    read_async(std::move(reader));
                }
            },
            raw);
    }
};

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
        route(std::move(incoming), {});
        return;
    }
    // The body is read without blocking the main loop; the call is routed once it is complete.
    auto reader = std::make_unique<BodyReader>(BodyReader { std::move(incoming), adopt(body), {} });
    if (G_IS_POLLABLE_INPUT_STREAM(body) && g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(body))) {
        if (!BodyReader::read_on(reader))
            reader.release();
    } else {
        BodyReader::read_async(std::move(reader));
    }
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

// The web engine's own floor for what bench_shell measures: WebKitGTK alone, with no code of the
// framework or of the shell. It opens one window on the page given on its command line, gives
// every frame a bare `window.__HOST__.core.invoke` that posts the call over a custom scheme with
// fetch, the same way the shell's host API does, and answers each call at once with null after
// reading its whole body. Whatever the shell spends beyond this is its own cost.
//
//   bench_engine_floor <page address> <PEM file trusted for the page's host>
//
// bench_shell starts it in the shell's place, against the same stand-in page.

#include <cstdio>
#include <cstdlib>
#include <gtk/gtk.h>
#include <string>
#include <utility>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* scheme = "floor";

// The shell's host API in miniature: a JSON body, a header, the answer's text parsed as JSON.
constexpr const char* host_script = R"JS(
(() => {
  const invoke = (command, args) => new Promise((resolve, reject) => {
    fetch('floor://localhost/' + encodeURIComponent(String(command)), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Floor-Key': 'floor' },
      body: JSON.stringify(args === undefined ? {} : args),
    }).then((response) => response.text().then((text) => {
      const value = text.length ? JSON.parse(text) : null;
      (response.ok ? resolve : reject)(value);
    }), (error) => reject(String(error)));
  });
  Object.defineProperty(window, '__HOST__', { value: Object.freeze({ core: Object.freeze({ invoke }) }) });
})();
)JS";

void answer(WebKitURISchemeRequest* request)
{
    static constexpr char body[] = "null";
    GInputStream* stream = g_memory_input_stream_new_from_data(body, sizeof body - 1, nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof body - 1);
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, "application/json");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    SoupMessageHeaders* incoming = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = incoming ? soup_message_headers_get_one(incoming, "Origin") : nullptr;
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin ? origin : "*");
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "Content-Type, X-Floor-Key");
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

struct BodyRead {
    WebKitURISchemeRequest* request;
    GByteArray* buffer;
};

void read_more(GInputStream* body, BodyRead* read);

void block_read(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* read = static_cast<BodyRead*>(data);
    auto* body = G_INPUT_STREAM(source);
    gssize count = g_input_stream_read_finish(body, result, nullptr);
    if (count > 0) {
        g_byte_array_set_size(read->buffer, read->buffer->len - (1u << 20) + static_cast<guint>(count));
        read_more(body, read);
        return;
    }
    g_byte_array_set_size(read->buffer, read->buffer->len - (1u << 20));
    answer(read->request);
    g_object_unref(read->request);
    g_byte_array_unref(read->buffer);
    g_object_unref(body);
    delete read;
}

// The body in blocks of 1 MiB straight into one growing buffer, without blocking the loop.
void read_more(GInputStream* body, BodyRead* read)
{
    guint at = read->buffer->len;
    g_byte_array_set_size(read->buffer, at + (1u << 20));
    g_input_stream_read_async(
        body, read->buffer->data + at, 1u << 20, G_PRIORITY_DEFAULT, nullptr, block_read, read);
}

void handle_request(WebKitURISchemeRequest* request, gpointer)
{
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (!body || !method || std::string(method) != "POST") {
        if (body)
            g_object_unref(body);
        answer(request);
        return;
    }
    read_more(body, new BodyRead { WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), g_byte_array_new() });
}

GTlsCertificate* trusted = nullptr;
std::string reload_address;

// The stand-in's certificate is signed by a test authority. Like the shell's test variant, a
// load refused for it is allowed once the certificate checks out against that authority, and
// loaded again.
gboolean on_tls_errors(
    WebKitWebView* view, gchar* failing_uri, GTlsCertificate* certificate, GTlsCertificateFlags, gpointer)
{
    GUri* uri = g_uri_parse(failing_uri, G_URI_FLAGS_NONE, nullptr);
    std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    if (uri)
        g_uri_unref(uri);
    GSocketConnectable* identity = g_network_address_new(host.c_str(), 443);
    bool valid = g_tls_certificate_verify(certificate, identity, trusted) == 0;
    g_object_unref(identity);
    if (!valid)
        return FALSE;
    webkit_web_context_allow_tls_certificate_for_host(
        webkit_web_view_get_context(view), certificate, host.c_str());
    // Loaded again from the loop, once the refused load has been let go.
    reload_address = failing_uri;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer view) {
            webkit_web_view_load_uri(
                WEBKIT_WEB_VIEW(view), std::exchange(reload_address, std::string()).c_str());
            return G_SOURCE_REMOVE;
        },
        view, nullptr);
    return TRUE;
}

// No error page: the refused load is made again.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer)
{
    return TRUE;
}

// The window comes up a little after its page has loaded, as the shell's main window waits for
// the page's sign-in wall, so that its first drawing delays neither the page's load nor its
// report of it.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer window)
{
    if (event != WEBKIT_LOAD_FINISHED || !webkit_web_view_get_uri(view) || !*webkit_web_view_get_uri(view))
        return;
    g_timeout_add(
        300,
        [](gpointer window) {
            gtk_widget_show(GTK_WIDGET(window));
            return G_SOURCE_REMOVE;
        },
        window);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_engine_floor <page address> <PEM file>\n");
        return 2;
    }
    // The engine switches the shell sets for itself.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    gtk_init(&argc, &argv);

    std::string data = std::string(g_get_user_data_dir()) + "/engine-floor";
    std::string cache = std::string(g_get_user_cache_dir()) + "/engine-floor";
    auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    // Cookies kept on disk, as any program with sign-ins keeps them; it also starts the
    // engine's network process at once rather than at the first load.
    g_mkdir_with_parents(data.c_str(), 0700);
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
        (data + "/cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    webkit_web_context_register_uri_scheme(context, scheme, handle_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    GError* error = nullptr;
    trusted = g_tls_certificate_new_from_file(argv[2], &error);
    if (!trusted) {
        std::fprintf(stderr, "bench_engine_floor: %s\n", error->message);
        return 1;
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new(host_script, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_maximize(GTK_WINDOW(window));
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), window);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show(view);
    gtk_main();
    return 0;
}

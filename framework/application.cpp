/*
 * Builds the application, runs its GTK main loop and gives out handles through which other code
 * reaches windows, events and managed state. AppBuilder collects the settings, and build() turns
 * them into one AppShared, which the Application and every AppHandle own jointly. Work on windows
 * is sent to the main thread, while the window list and the managed state are guarded by their own
 * mutexes. The order is build(), then run() on the same thread; run() returns the exit code, or
 * the setup step's failure, after it has torn everything down.
 */
#include "framework/application.h"

#include "framework/detail/app_shared.h"
#include "framework/detail/engine/asset_scheme.h"
#include "framework/detail/engine/tls_trust.h"
#include "framework/detail/ipc/invoke_key.h"
#include "framework/detail/ipc/ipc_scheme.h"
#include "framework/detail/ipc/parked_requests.h"
#include "framework/detail/main_thread.h"
#include "framework/detail/window_construction.h"
#include "platform/expected/try.h"
#include "platform/glib/owned.h"

#include <cstdio>
#include <filesystem>
#include <gtk/gtk.h>

namespace framework {

namespace detail {

// Only the first request counts: after exit(3), a later exit(0) leaves the code at 3. Without a
// loop the flag alone records the request, and run() reads it before it starts turning.
void quit_loop(AppShared& app, int code)
{
    if (app.exit_requested.exchange(true))
        return;
    app.exit_code = code;
    if (app.loop)
        g_main_loop_quit(app.loop.get());
}

} // namespace detail

namespace {

const std::string ended_text = "the application has ended";

// Every global page script runs inside a function whose parameter `invokeKey` holds the run's
// key, so that the key lives in that closure and in no global of the page.
std::string close_over_key(std::string_view script, const std::string& key)
{
    // The line break before the closing brace keeps a script that ends in a line comment from
    // swallowing it. The key is inserted unescaped, so it must hold no quote, backslash or line
    // break.
    return "(function (invokeKey) {\n" + std::string(script) + "\n})(\"" + key + "\");\n";
}

void set_default_icon(const detail::IconPixels& pixels)
{
    // The pixbuf reads height rows of width * 4 bytes straight from this buffer, so a wrong size
    // would make it read out of bounds; a 32 by 32 icon needs exactly 4096 bytes. On a mismatch no
    // default icon is set.
    if (pixels.width <= 0 || pixels.height <= 0
        || pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
        return;
    // The pixels are static data of the program, so the image may borrow them.
    auto icon = platform::adopt(gdk_pixbuf_new_from_data(pixels.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
        pixels.width, pixels.height, pixels.width * 4, nullptr, nullptr));
    gtk_window_set_default_icon(icon.get());
}

// The engine's data folders are named after the application, so that every window, and every
// run, shares one set of cookies and storage.
platform::GObjectPtr<WebKitWebContext> make_web_context(const std::string& identifier)
{
    std::string name = identifier.empty() ? "webview-application" : identifier;
    auto data = std::filesystem::path(g_get_user_data_dir()) / name;
    auto cache = std::filesystem::path(g_get_user_cache_dir()) / name;
    auto manager = platform::adopt(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr)));
    auto context = platform::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
    // The folder has to exist before the cookie database is placed in it. Without the persistent
    // storage set next, WebKit would keep cookies in memory only and lose them at exit.
    std::filesystem::create_directories(data);
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context.get()),
        (data / "cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    return context;
}

} // namespace

std::string_view framework_version()
{
    return "1.0.0";
}

// AppHandle

AppHandle::AppHandle(std::shared_ptr<detail::AppShared> shared)
    : m_shared(std::move(shared))
{
}

const config::AppConfig& AppHandle::config() const
{
    return m_shared->context.config;
}

const config::PackageInfo& AppHandle::package_info() const
{
    return m_shared->context.package_info;
}

std::expected<Window, std::string> AppHandle::create_window(WindowOptions options) const
{
    auto shared = m_shared;
    // Two results are nested here: the outer one is empty once the application has ended, and the
    // inner one holds the window or the reason it could not be made. The captured pointer keeps
    // the shared state alive until the task has run.
    auto made = detail::call_on_main([shared, options = std::move(options)]() mutable {
        return detail::create_window_on_main(shared, std::move(options));
    });
    if (!made)
        return std::unexpected(ended_text);
    return std::move(*made);
}

std::optional<Window> AppHandle::window(std::string_view label) const
{
    std::lock_guard lock(m_shared->windows_mutex);
    for (const auto& open : m_shared->windows) {
        // A listed window whose `open` flag is cleared counts as absent, so its label is not
        // found.
        if (open->label == label && open->open)
            return Window(open);
    }
    return std::nullopt;
}

// Gives a snapshot: windows may open or close as soon as the lock is released.
std::vector<Window> AppHandle::windows() const
{
    std::lock_guard lock(m_shared->windows_mutex);
    std::vector<Window> open;
    for (const auto& window : m_shared->windows) {
        if (window->open)
            open.emplace_back(window);
    }
    return open;
}

// The first value of a type stays. A second one of the same type is dropped and false is returned,
// so pointers already given out by state_erased() remain the current ones.
bool AppHandle::manage_erased(std::type_index type, std::shared_ptr<void> value) const
{
    std::lock_guard lock(m_shared->state_mutex);
    return m_shared->state.emplace(type, std::move(value)).second;
}

// Gives null for a type that was never managed. The caller shares ownership, so the value can be
// used after the lock is released.
std::shared_ptr<void> AppHandle::state_erased(std::type_index type) const
{
    std::lock_guard lock(m_shared->state_mutex);
    auto found = m_shared->state.find(type);
    return found == m_shared->state.end() ? nullptr : found->second;
}

namespace {

// The page script is made only when some page listens.
template <class MakeScript>
void emit_event(
    const AppHandle& self, std::string_view event, const nlohmann::json& payload, MakeScript make_script)
{
    auto& events = self.shared()->events;
    // Native listeners run at once on the calling thread, each guarded separately, before any page
    // is told.
    for (auto& listener : events.native_listeners(event))
        detail::call_guarded("event listener failed", [&] { listener(payload); });
    auto labels = events.webviews_listening(event);
    if (labels.empty())
        return;
    // The script is made here, while the event name and payload that make_script refers to still
    // exist. The task carries labels instead of windows and looks each one up again, because a
    // window may have closed in the meantime.
    detail::run_on_main([self, labels = std::move(labels), script = make_script()] {
        for (const auto& label : labels) {
            if (auto window = self.window(label))
                (void)window->eval(script);
        }
    });
}

} // namespace

void AppHandle::emit(std::string_view event, const nlohmann::json& payload) const
{
    emit_event(*this, event, payload, [&] { return detail::page_event_script(event, payload); });
}

void AppHandle::emit_ordered(std::string_view event, const nlohmann::ordered_json& payload) const
{
    // Native listeners get a plain json copy, whose keys are sorted, while pages get the order as
    // given: {"b":1,"a":2} reaches a native listener as a, b and a page as b, a.
    emit_event(
        *this, event, nlohmann::json(payload), [&] { return detail::page_event_script(event, payload); });
}

void AppHandle::emit_to(std::string_view target, std::string_view event, const nlohmann::json& payload) const
{
    // Reaches one web view only and calls no native listeners. The test comes first so that no
    // script is made for a page that does not listen.
    if (!m_shared->events.webview_listens(target, event))
        return;
    auto script = detail::page_event_script(event, payload);
    AppHandle self = *this;
    detail::run_on_main([self, target = std::string(target), script = std::move(script)] {
        if (auto window = self.window(target))
            (void)window->eval(script);
    });
}

EventListenerId AppHandle::listen(std::string event, EventListener listener) const
{
    return m_shared->events.listen(std::move(event), std::move(listener));
}

void AppHandle::unlisten(EventListenerId id) const
{
    m_shared->events.unlisten(id);
}

const Runtime& AppHandle::runtime() const
{
    return m_shared->runtime;
}

bool AppHandle::exit(int code) const
{
    auto shared = m_shared;
    return detail::run_on_main([shared, code] { detail::quit_loop(*shared, code); });
}

// Application

Application::Application(std::shared_ptr<detail::AppShared> shared)
    : m_shared(std::move(shared))
{
}

Application::Application(Application&&) noexcept = default;
Application& Application::operator=(Application&&) noexcept = default;
Application::~Application() = default;

AppHandle Application::handle() const
{
    return AppHandle(m_shared);
}

std::expected<int, std::string> Application::run()
{
    auto& app = *m_shared;
    app.loop.reset(g_main_loop_new(g_main_context_default(), FALSE));

    // The setup step runs once the loop turns, before anything else it has queued.
    auto shared = m_shared;
    detail::post_to_main([shared] {
        if (!shared->setup_step)
            return;
        // Taken out and cleared before the call, so the step cannot run twice and what it captured
        // is released when this task ends.
        auto step = std::move(*shared->setup_step);
        shared->setup_step.reset();
        // This preset failure stands if the step throws before it can assign an outcome.
        std::expected<void, std::string> outcome = std::unexpected(std::string("the setup step threw"));
        detail::call_guarded("setup step failed", [&] { outcome = step(AppHandle(shared)); });
        if (!outcome) {
            // The text, not the code 1, is what run() reports, because it looks at setup_failure
            // before exit_code.
            shared->setup_failure = "error encountered during setup hook: " + outcome.error();
            detail::quit_loop(*shared, 1);
        }
    });

    // An exit requested before the loop existed could not quit it, and g_main_loop_run would then
    // turn with nothing left to stop it.
    if (!app.exit_requested)
        g_main_loop_run(app.loop.get());

    detail::destroy_all_windows(app);
    detail::finish_parked_requests(app);
    // Closed only after the windows and parked requests are dealt with. From here on, a handle
    // dropped last on another thread can no longer post the deletion of the shared state.
    detail::close_main_queue();
    app.loop.reset();
    if (app.setup_failure)
        return std::unexpected(*app.setup_failure);
    return app.exit_code.load();
}

// AppBuilder

struct AppBuilder::Settings {
    InvokeHandler invoke_handler;
    std::optional<SetupStep> setup;
    std::string extra_ca_file;
};

AppBuilder::AppBuilder()
    : m_settings(std::make_unique<Settings>())
{
}

// Defaulted here rather than in the class, since destroying the unique_ptr needs the complete
// Settings type.
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;
AppBuilder::~AppBuilder() = default;

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler)
{
    m_settings->invoke_handler = std::move(handler);
    return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step)
{
    m_settings->setup = std::move(step);
    return *this;
}

AppBuilder& AppBuilder::extra_ca_file(std::string path)
{
    m_settings->extra_ca_file = std::move(path);
    return *this;
}

std::expected<Application, std::string> AppBuilder::build(config::AppContext context)
{
    // Comes first because later main-thread checks, such as the one in the deleter below, compare
    // against the thread recorded here.
    detail::adopt_main_thread();
    // Unlike gtk_init, this returns on failure instead of ending the process, so the caller gets
    // an error text.
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(std::string("cannot open the display"));

    // The steps that return an error come before any setting is moved out, so a failed build
    // leaves the builder's settings intact.
    auto key = TRY(detail::make_invoke_key());

    std::vector<platform::GObjectPtr<GTlsCertificate>> trust;
    if (!m_settings->extra_ca_file.empty()) {
        auto read = TRY(detail::read_certificates(m_settings->extra_ca_file));
        trust = std::move(read);
    }

    // A handle may be dropped last by a pool task after the loop has ended; the engine's objects
    // must still be released on the main thread, or WebKit aborts the process.
    std::shared_ptr<detail::AppShared> shared(
        new detail::AppShared(std::move(context), Runtime(detail::make_runtime_pools())),
        [](detail::AppShared* app) {
            if (detail::on_main_thread()) {
                delete app;
                return;
            }
            // Once the main queue is closed nobody can release it safely; the process is ending,
            // so it is left to the system.
            (void)detail::post_to_main([app] { delete app; });
        });
    shared->invoke_handler = std::move(m_settings->invoke_handler);
    shared->setup_step = std::move(m_settings->setup);
    // Must be stored before the loop below, which writes it into every page script.
    shared->invoke_key = std::move(key);
    for (auto script : detail::global_page_scripts(shared->context))
        shared->page_scripts.push_back(close_over_key(script, shared->invoke_key));
    shared->web_context = make_web_context(detail::identifier(shared->context));
    shared->extra_trust = std::move(trust);
    detail::allow_certificates_for_their_names(shared->web_context.get(), shared->extra_trust);
    detail::register_asset_scheme(shared);
    detail::register_ipc_scheme(shared);
    set_default_icon(detail::default_window_icon(shared->context));
    return Application(std::move(shared));
}

} // namespace framework

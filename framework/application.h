#pragma once

// The application: GTK start-up, the one web context that every window shares, windows by label,
// managed state, events, the async runtime, and the event loop on the main thread.
//
// The main thread is the thread that calls AppBuilder::build; it must then call
// Application::run, which owns that thread until the loop ends.
//
// Typical use:
//
//     auto app = framework::AppBuilder()
//                    .invoke_handler(dispatch)
//                    .setup([](framework::AppHandle app) -> std::expected<void, std::string> { ... })
//                    .build(std::move(context));
//     if (!app) { /* write app.error() and abort */ }
//     auto code = app->run(); // the setup step's failure comes back as the error
//
// A page call reaches the invoke handler on the main thread after the framework has checked the
// run's invoke key and the access rules; names that begin "plugin:" go to the framework's own
// core services instead. The handler returns true when it took the call (and answers it through
// its reply, now or later; it may move the call away, into a task for instance), false to hand
// it back untouched, which the framework answers with "Command {name} not found".

#include "framework/runtime.h"
#include "framework/window.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace framework {

namespace config {
struct AppContext;
struct AppConfig;
struct PackageInfo;
} // namespace config

namespace detail {
struct AppShared;
}

struct CommandCall;
class AppHandle;

// Returns true when the call was taken; false hands it back untouched.
using InvokeHandler = std::function<bool(CommandCall& call)>;
using SetupStep = std::move_only_function<std::expected<void, std::string>(AppHandle app)>;
using EventListener = std::function<void(const nlohmann::json& payload)>;
using EventListenerId = std::uint64_t;

// The version of this framework layer, reported to pages by the core services.
std::string_view framework_version();

// A shared handle of the running application. Copy it freely and use it from any thread.
class AppHandle {
public:
    explicit AppHandle(std::shared_ptr<detail::AppShared> shared);

    // Any thread; never waits. Borrowed from the context the application was built from.
    const config::AppConfig& config() const;
    const config::PackageInfo& package_info() const;

    // Any thread (carried to the main thread and awaited). Builds a window and its web view; a
    // label that an open window already has is refused.
    std::expected<Window, std::string> create_window(WindowOptions options) const;
    // Any thread; never waits.
    std::optional<Window> window(std::string_view label) const;
    std::vector<Window> windows() const;

    // Managed state, one value per type. Any thread. `manage` keeps the first value registered
    // for a type and returns false (dropping `value`) when one is there already.
    template <class T> bool manage(T value) const
    {
        return manage_erased(typeid(T), std::make_shared<T>(std::move(value)));
    }
    template <class T> std::shared_ptr<T> state() const
    {
        return std::static_pointer_cast<T>(state_erased(typeid(T)));
    }

    // Any thread. Events to every web view that listens to `event` and to native listeners
    // (which run on the emitting thread), or only to the web view labelled `target`.
    void emit(std::string_view event, const nlohmann::json& payload) const;
    // The same, for a payload whose members must reach the pages in the order given (native
    // listeners get it as a plain JSON value).
    void emit_ordered(std::string_view event, const nlohmann::ordered_json& payload) const;
    void emit_to(std::string_view target, std::string_view event, const nlohmann::json& payload) const;
    EventListenerId listen(std::string event, EventListener listener) const;
    void unlisten(EventListenerId id) const;

    // Any thread; never waits.
    const Runtime& runtime() const;

    // Any thread. Asks the event loop to end; Application::run then returns `code`. False when
    // the request could not be delivered because the event loop has already gone.
    bool exit(int code) const;

    const std::shared_ptr<detail::AppShared>& shared() const { return m_shared; }

private:
    bool manage_erased(std::type_index type, std::shared_ptr<void> value) const;
    std::shared_ptr<void> state_erased(std::type_index type) const;

    std::shared_ptr<detail::AppShared> m_shared;
};

class Application {
public:
    Application(Application&&) noexcept;
    Application& operator=(Application&&) noexcept;
    ~Application();

    // Main thread. Runs the event loop: when it is ready the setup step runs once, before any
    // window exists. Returns the exit code: 0 when the last window was closed, or the code
    // given to AppHandle::exit. A failing setup step ends the loop at once and comes back as
    // "error encountered during setup hook: " followed by the step's own text.
    std::expected<int, std::string> run();

    // Any thread.
    AppHandle handle() const;

private:
    friend class AppBuilder;
    explicit Application(std::shared_ptr<detail::AppShared> shared);
    std::shared_ptr<detail::AppShared> m_shared;
};

class AppBuilder {
public:
    AppBuilder();
    AppBuilder(AppBuilder&&) noexcept;
    AppBuilder& operator=(AppBuilder&&) noexcept;
    ~AppBuilder();

    AppBuilder& invoke_handler(InvokeHandler handler);
    AppBuilder& setup(SetupStep step);
    // A PEM file of certificates that the web engine trusts in addition to the system's, for
    // every host. Empty leaves the engine's own trust alone.
    AppBuilder& extra_ca_file(std::string path);

    // Main thread (it becomes the application's main thread). Initialises GTK, makes the web
    // context and the runtime. Fails when there is no display or the CA file cannot be read.
    std::expected<Application, std::string> build(config::AppContext context);

private:
    struct Settings;
    std::unique_ptr<Settings> m_settings;
};

} // namespace framework

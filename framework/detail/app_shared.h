#pragma once

// The shared insides of an application and of its windows. Fields marked "main thread" are
// touched on the main thread only; the others are guarded as noted.

#include "framework/application.h"
#include "framework/detail/app_context_adapter.h"
#include "framework/detail/event_hub.h"
#include "framework/detail/ipc/dropped_call_log.h"
#include "framework/detail/main_thread.h"
#include "framework/detail/resource_table.h"
#include "framework/window.h"
#include "platform/glib/owned.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>
#include <webkit2/webkit2.h>

namespace framework::detail {

struct WindowShared {
    std::string label;
    std::weak_ptr<AppShared> app;
    std::atomic<bool> open { true };

    mutable std::mutex state_mutex; // guards requested
    WindowRequestedState requested;

    // Main thread.
    GtkWindow* window = nullptr; // owned by GTK's toplevel list until destroyed
    WebKitWebView* webview = nullptr; // owned by the window
    GtkBox* content = nullptr; // owned by the window; holds the menu bar and the web view
    GtkWidget* menu_bar = nullptr; // owned by content, null while the window has no menu
    GtkAccelGroup* accelerators = nullptr; // owned by the window once made
    std::optional<ResourceId> menu; // the menu the bar shows
    std::vector<WindowEventListener> event_listeners;
    std::vector<LoadFinishedHook> load_finished_hooks;
    std::vector<LoadFailedHook> load_failed_hooks;
    // Set by a TLS failure, read by the load failure after it.
    std::optional<WebErrorStatus> pending_tls_status;
    bool load_failed = false; // the current top-level load has failed
    Size last_size;
    // A size asked for that the window manager has not confirmed yet.
    std::optional<Size> pending_size;
    int last_x = 0, last_y = 0;
    int clears_in_flight = 0;
    // The developer tools: the opening is asked for, then the engine reports them open.
    enum class Devtools { Closed, Opening, Open } devtools = Devtools::Closed;
    bool devtools_close_waiting = false; // a close asked for while they were still opening
    bool devtools_watched = false;
    std::deque<MainTask> after_clear; // loads that wait for the clearing of browsing data
};

struct AppShared {
    config::AppContext context;
    InvokeHandler invoke_handler;
    std::optional<SetupStep> setup_step;
    std::string invoke_key;
    // The global page scripts as every web view receives them, each closed over the invoke key.
    std::vector<std::string> page_scripts;
    Runtime runtime;
    EventHub events;
    ResourceTable resources;
    // Main thread. The application's menu, which every window without a menu of its own shows.
    std::optional<ResourceId> app_menu;

    // Main thread.
    platform::GObjectPtr<WebKitWebContext> web_context;
    platform::GOwned<GMainLoop, g_main_loop_unref> loop;
    // The oldest first; ended at shutdown, or as newer ones push it out (park_request).
    std::deque<platform::GObjectPtr<WebKitURISchemeRequest>> unanswered;
    DroppedCallLog dropped_calls;
    std::vector<platform::GObjectPtr<GTlsCertificate>> extra_trust;
    std::optional<std::string> setup_failure;

    std::atomic<bool> exit_requested { false };
    std::atomic<int> exit_code { 0 };

    mutable std::mutex windows_mutex; // guards windows
    std::vector<std::shared_ptr<WindowShared>> windows; // open windows, in creation order

    mutable std::mutex state_mutex; // guards state
    std::map<std::type_index, std::shared_ptr<void>> state;

    AppShared(config::AppContext context, Runtime runtime)
        : context(std::move(context))
        , runtime(std::move(runtime))
    {
    }
};

// Main thread. Ends the event loop with `code` unless it is ending already.
void quit_loop(AppShared& app, int code);

} // namespace framework::detail

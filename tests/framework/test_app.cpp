/*
 * Builds and runs a real application for a test. make_test_context compresses the pages, stores
 * them for the life of the program and grants the commands; run_test_app then builds the
 * application, runs it on the calling thread and guards it with a timer and a watchdog thread. The
 * scratch folder is made once and shared by the data folders.
 */
#include "test_app.h"

#include "config/build_app_context.h"
#include "framework_test_scripts.h"

#include <brotli/encode.h>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <glib.h>
#include <mutex>
#include <thread>

namespace framework_test {

namespace {

// The asset table borrows its bytes, so every compressed page stays for the program's life.
std::string_view keep(std::string text)
{
    // A deque does not move its elements when it grows at the end, so views handed out earlier
    // stay valid. In a vector, short strings would move along with their characters.
    static std::mutex mutex;
    static std::deque<std::string> kept;
    std::lock_guard lock(mutex);
    return kept.emplace_back(std::move(text));
}

std::string brotli(const std::string& text)
{
    std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
    // Goes in as the capacity of the buffer and comes back as the number of bytes written, to
    // which the buffer is then cut.
    size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
            reinterpret_cast<const uint8_t*>(text.data()), &size, reinterpret_cast<uint8_t*>(out.data())))
        std::abort();
    out.resize(size);
    return out;
}

framework::access::AccessRules rules_for(const Grants& grants)
{
    std::vector<framework::access::LabelPattern> labels;
    for (const auto& label : grants.window_labels)
        labels.push_back(framework::access::parse_label_pattern(label));
    // The local origin comes first, then one entry for each remote origin, all with the same
    // labels. Two remote origins thus give three entries, and every command below receives that
    // same list.
    std::vector<framework::access::AccessEntry> entries { { framework::access::LocalOrigin {}, labels, {} } };
    for (const auto& origin : grants.remote_origins)
        entries.push_back({ framework::access::parse_remote_pattern_or_abort(origin), labels, {} });
    framework::access::AccessRules rules;
    for (const auto& command : grants.commands)
        rules.allow_list.emplace(command, entries);
    for (const auto& command : core_commands)
        rules.allow_list.emplace(command, entries);
    rules.application_rules = true;
    return rules;
}

} // namespace

const std::vector<std::string> core_commands { "plugin:event|listen", "plugin:event|unlisten",
    "plugin:event|emit", "plugin:event|emit_to", "plugin:app|name", "plugin:app|version",
    "plugin:app|identifier", "plugin:app|framework_version", "plugin:app|bundle_type",
    "plugin:app|supports_multiple_windows", "plugin:path|join", "plugin:tray|new" };

const std::filesystem::path& scratch_folder()
{
    static const std::filesystem::path folder = [] {
        // g_mkdtemp writes the chosen name over the X's in place, so the template must be a
        // writable string.
        std::string pattern = (std::filesystem::path(g_get_tmp_dir()) / "framework-test-XXXXXX").string();
        const char* made = g_mkdtemp(pattern.data());
        if (!made)
            std::abort();
        return std::filesystem::path(made);
    }();
    return folder;
}

void use_private_data_folders()
{
    // GLib reads these variables once and keeps the result, so setting them after its first lookup
    // would have no effect.
    const auto& root = scratch_folder();
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
}

void remove_scratch_folder()
{
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // fail the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(scratch_folder(), ignored);
}

framework::config::AppContext make_test_context(const Pages& assets, const Grants& grants)
{
    static std::mutex mutex;
    // Holds the tables that the contexts borrow as spans; like the strings above, they must
    // neither move nor be freed while a context is in use.
    static std::deque<std::vector<framework::config::EmbeddedAsset>> tables;
    std::vector<framework::config::EmbeddedAsset> table;
    for (const auto& [path, text] : assets)
        table.push_back({ keep(path), keep(brotli(text)) });
    std::span<const framework::config::EmbeddedAsset> borrowed;
    {
        std::lock_guard lock(mutex);
        // The span is taken from the stored table, not from the local one, which is left empty by
        // the move.
        borrowed = tables.emplace_back(std::move(table));
    }

    framework::config::EmbeddedAssets embedded;
    embedded.table = borrowed;
    framework::config::AppContext context = config::build_app_context(std::move(embedded));
    context.config.product_name = "Framework-test";
    context.config.version = "2.3.4";
    context.config.identifier = "org.example.framework-test";
    // Replaces whatever rules the built context came with, so the grants of the test alone decide.
    context.access_rules = rules_for(grants);
    context.global_page_scripts = { host_api_js };
    return context;
}

std::expected<int, std::string> run_test_app(framework::config::AppContext context,
    framework::InvokeHandler handler, framework::SetupStep setup, RunOptions options)
{
    framework::AppBuilder builder;
    builder.invoke_handler(std::move(handler)).setup(std::move(setup)).extra_ca_file(options.extra_ca_file);
    auto app = builder.build(std::move(context));
    if (!app)
        return std::unexpected("build: " + app.error());
    // First guard: a timer on the main loop that asks the application to exit with 124. It can
    // fire only while that loop is turning.
    GSource* guard = g_timeout_source_new_seconds(static_cast<guint>(options.guard.count()));
    g_source_set_callback(
        guard,
        [](gpointer data) -> gboolean {
            static_cast<framework::AppHandle*>(data)->exit(124);
            return G_SOURCE_REMOVE;
        },
        new framework::AppHandle(app->handle()),
        [](gpointer data) { delete static_cast<framework::AppHandle*>(data); });
    g_source_attach(guard, g_main_context_default());
    // A main thread that is held never comes back to the guard above, so a thread of its own
    // ends the program a little later: the test then fails instead of hanging.
    struct {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    } run;
    // Second guard, 30 seconds after the first: with the default of 60 it acts at 90 seconds. The
    // wait gives true as soon as `ended` is set and false when the time runs out.
    std::thread watchdog([&run, limit = options.guard + std::chrono::seconds(30)] {
        std::unique_lock lock(run.mutex);
        if (run.changed.wait_for(lock, limit, [&] { return run.ended; }))
            return;
        std::fprintf(stderr, "the main thread was held past the guard of the run; the program ends here\n");
        // Leaves without running destructors or exit handlers, which could themselves wait for the
        // held main thread.
        std::_Exit(124);
    });
    auto outcome = app->run();
    {
        // Setting the flag under the lock keeps the watchdog from missing the notice between its
        // check and its wait.
        std::lock_guard lock(run.mutex);
        run.ended = true;
    }
    run.changed.notify_all();
    // The watchdog refers to `run` on this stack frame, so it must have ended before the function
    // returns.
    watchdog.join();
    // Destroying detaches the timer and is harmless if it already fired; the unref then drops the
    // reference held since its creation.
    g_source_destroy(guard);
    g_source_unref(guard);
    return outcome;
}

// The script follows the body so that the elements are there when it runs. Both texts go in
// unescaped, so a closing script tag inside `script` would end it early.
std::string page_with_script(const std::string& script, const std::string& body)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>" + body + "<script>\n" + script
        + "\n</script></body></html>";
}

framework::WindowOptions window_at(std::string label, framework::WindowLocation location)
{
    framework::WindowOptions options;
    options.label = std::move(label);
    // Reads the label from the options, since the parameter has just been moved from.
    options.title = "framework test " + options.label;
    options.location = std::move(location);
    return options;
}

framework::SetupStep open_main(framework::WindowLocation location)
{
    // The step runs later, during the application's setup, so it keeps its own copy of the
    // location.
    return [location](framework::AppHandle app) -> std::expected<void, std::string> {
        auto window = app.create_window(window_at("main", location));
        if (!window)
            return std::unexpected(window.error());
        return {};
    };
}

} // namespace framework_test

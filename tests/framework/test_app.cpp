#include "test_app.h"

#include "framework_test_scripts.h"

#include <cstdlib>
#include <glib.h>

namespace framework_test {

const std::filesystem::path& scratch_folder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::path(g_get_tmp_dir()) / "framework-test-XXXXXX").string();
        const char* made = g_mkdtemp(pattern.data());
        if (!made)
            std::abort();
        return std::filesystem::path(made);
    }();
    return folder;
}

config::AppContext make_test_context(Pages assets)
{
    config::AppContext context {};
    context.config.product_name = "Framework-test";
    context.config.version = "2.3.4";
    context.config.identifier = "org.example.framework-test";
    auto shared = std::make_shared<Pages>(std::move(assets));
    context.assets.lookup = [shared](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
        auto found = shared->find(std::string(path));
        if (found == shared->end())
            return std::nullopt;
        return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
    };
    context.global_page_scripts = { host_api_js };
    return context;
}

std::expected<int, std::string> run_test_app(config::AppContext context, framework::InvokeHandler handler,
    framework::SetupStep setup, RunOptions options)
{
    framework::AppBuilder builder;
    builder.invoke_handler(std::move(handler)).setup(std::move(setup)).extra_ca_file(options.extra_ca_file);
    auto app = builder.build(std::move(context));
    if (!app)
        return std::unexpected("build: " + app.error());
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
    auto outcome = app->run();
    g_source_destroy(guard);
    g_source_unref(guard);
    return outcome;
}

std::string page_with_script(const std::string& script, const std::string& body)
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>" + body + "<script>\n" + script
        + "\n</script></body></html>";
}

} // namespace framework_test

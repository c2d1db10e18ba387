/*
 * Runs the application inside the test process and stands between its pages and its commands: a
 * call is recorded, then answered with what the test prepared or passed to the application's own
 * dispatcher. The application runs on the thread that calls run, while the test's driver works on
 * a second one. Recorded calls and prepared answers are shared under one mutex, and a condition
 * variable wakes tests that wait for a call. The page readers at the end block until the page
 * answers, so they belong on the driver's thread.
 */
#include "tests/e2e/in_process_shell.h"

#include "src/main/command_dispatcher.h"
#include "src/main/context_thread.h"
#include "src/main/shell_application.h"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

InProcessShell::InProcessShell(const E2eWorld& world)
{
    // The 1 replaces a value that is already set. The change holds for the whole process.
    for (const auto& [name, value] : world.environment())
        setenv(name.c_str(), value.c_str(), 1);
}

void InProcessShell::answer(const std::string& command, framework::CommandResult result)
{
    std::lock_guard lock(m_mutex);
    // A second answer for the same command replaces the first.
    m_answers.insert_or_assign(command, std::move(result));
}

bool InProcessShell::take(framework::CommandCall& call)
{
    // Copied out under the lock and sent after it is released, so that sending never holds the
    // mutex. The stored answer stays and serves later calls of the command too.
    std::optional<framework::CommandResult> answer;
    {
        std::lock_guard lock(m_mutex);
        const auto* args = std::get_if<nlohmann::json>(&call.body);
        // A body that is not JSON is recorded with null arguments. Recording comes before the
        // reply, so a test that sees the reply's effect finds the call here.
        m_calls.push_back({ call.name, args ? *args : nlohmann::json(), call.webview.label, call.webview.url });
        if (auto found = m_answers.find(call.name); found != m_answers.end())
            answer = found->second;
    }
    m_changed.notify_all();
    if (answer) {
        call.reply.send(std::move(*answer));
        return true;
    }
    return shell::dispatch_app_command(call);
}

std::vector<RecordedCall> InProcessShell::calls(const std::string& command) const
{
    std::lock_guard lock(m_mutex);
    std::vector<RecordedCall> found;
    for (const auto& call : m_calls)
        if (call.name == command)
            found.push_back(call);
    return found;
}

// Waits for the call numbered `count`, counting from 1 among those of this command. With a count
// of 2 the second call is returned even if a third has arrived. Calls made before the wait began
// count as well, because each wake-up scans the whole list.
std::optional<RecordedCall> InProcessShell::wait_for_call(const std::string& command, std::size_t count,
    std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    std::optional<RecordedCall> last;
    m_changed.wait_for(lock, limit, [&] {
        std::size_t seen = 0;
        for (const auto& call : m_calls)
            if (call.name == command && ++seen == count)
                last = call;
        return last.has_value();
    });
    return last;
}

bool InProcessShell::run(const std::string& panel_address,
    const std::function<void(framework::AppHandle app, framework::Window main)>& driver)
{
    framework::AppBuilder builder = shell::shell_app_builder("Worldloom", panel_address);
    builder.invoke_handler([this](framework::CommandCall& call) { return take(call); });
    auto application = builder.build(shell::build_app_context_on_own_thread(config::builtin_assets()));
    if (!application) {
        ADD_FAILURE() << application.error();
        return false;
    }
    framework::AppHandle app = application->handle();
    // application->run() holds this thread until the application exits, so the driver needs its
    // own.
    std::thread driving([&] {
        std::optional<framework::Window> main;
        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             !(main = app.window("main")) && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(20ms);
        if (main)
            driver(app, *main);
        else
            ADD_FAILURE() << "the main window was never made";
        // Also reached when no window appeared; without it run() would go on waiting.
        app.exit(0);
    });
    auto code = application->run();
    // The thread uses `app` and `driver` by reference, so it must end before this function returns
    // on either path.
    driving.join();
    if (!code) {
        ADD_FAILURE() << code.error();
        return false;
    }
    return true;
}

namespace {

using Outcome = std::promise<std::optional<nlohmann::json>>;

void on_evaluated(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes over the heap-allocated pointer made in page_value, so it is freed on every way out.
    std::unique_ptr<std::shared_ptr<Outcome>> outcome(static_cast<std::shared_ptr<Outcome>*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (!value) {
        g_clear_error(&error);
        (*outcome)->set_value(std::nullopt);
        return;
    }
    std::optional<nlohmann::json> json;
    if (jsc_value_is_string(value)) {
        std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), g_free);
        // With exceptions turned off, malformed text gives a discarded value, which leaves the
        // result empty.
        auto parsed = nlohmann::json::parse(text.get(), nullptr, false);
        if (!parsed.is_discarded())
            json = std::move(parsed);
    }
    g_object_unref(value);
    (*outcome)->set_value(std::move(json));
}

} // namespace

std::optional<nlohmann::json> page_value(framework::Window& window, const std::string& expression,
    std::chrono::milliseconds limit)
{
    // Shared with the callback, which may still arrive after the time limit has passed and this
    // function has returned.
    auto outcome = std::make_shared<Outcome>();
    auto future = outcome->get_future();
    // An exception in the page comes back as an object with a `thrown` member. An undefined result
    // becomes null, since JSON.stringify gives no string for undefined.
    std::string script = "JSON.stringify((() => { try { return (" + expression
        + "); } catch (e) { return { thrown: String(e) }; } })() ?? null)";
    auto asked = window.with_webview([outcome, script](WebKitWebView* view) {
        webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
            nullptr, nullptr, on_evaluated, new std::shared_ptr<Outcome>(outcome));
    });
    if (!asked || future.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    try {
        return future.get();
    } catch (const std::future_error&) {
        // The window went before the hook could run.
        return std::nullopt;
    }
}

// Returns the last value read whether or not it matched, so the caller can compare and show it. A
// failed read counts as null, and at least one read is made even with a limit of zero.
nlohmann::json wait_for_page_value(framework::Window& window, const std::string& expression,
    const nlohmann::json& expected, std::chrono::milliseconds limit)
{
    nlohmann::json last;
    for (auto deadline = std::chrono::steady_clock::now() + limit;;) {
        last = page_value(window, expression).value_or(nlohmann::json());
        if (last == expected || std::chrono::steady_clock::now() >= deadline)
            return last;
        std::this_thread::sleep_for(50ms);
    }
}

/*
 * Runs a JavaScript expression in a window's web view for a test on another thread and brings the
 * value back as JSON. page_value posts the evaluation and blocks on a future, evaluated fulfils
 * the promise behind it, and wait_for_page_value repeats this until a value fits.
 */
#include "tests/support/page_value.h"

#include <future>
#include <memory>
#include <thread>
#include <webkit2/webkit2.h>

namespace {

using Answer = std::promise<std::optional<nlohmann::json>>;

void evaluated(GObject* source, GAsyncResult* result, gpointer data)
{
    // Takes over the heap-allocated shared_ptr made in page_value, so the callback's share of the
    // promise is released however this ends.
    std::unique_ptr<std::shared_ptr<Answer>> answer(static_cast<std::shared_ptr<Answer>*>(data));
    std::optional<nlohmann::json> value;
    JSCValue* js = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
    if (js) {
        if (char* text = jsc_value_to_json(js, 0)) {
            // With exceptions turned off, text that does not parse gives a discarded value, and
            // the answer stays empty.
            auto parsed = nlohmann::json::parse(text, nullptr, false);
            if (!parsed.is_discarded())
                value = std::move(parsed);
            g_free(text);
        }
        g_object_unref(js);
    }
    (*answer)->set_value(std::move(value));
}

} // namespace

std::optional<nlohmann::json> page_value(
    framework::Window window, const std::string& expression, std::chrono::milliseconds limit)
{
    // Shared with the engine's callback, which may come after this function has given up.
    auto answer = std::make_shared<Answer>();
    auto future = answer->get_future();
    auto posted = window.with_webview([answer, expression](WebKitWebView* view) {
        webkit_web_view_evaluate_javascript(view, expression.c_str(), static_cast<gssize>(expression.size()),
            nullptr, nullptr, nullptr, evaluated, new std::shared_ptr<Answer>(answer));
    });
    if (!posted || future.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    try {
        return future.get();
    } catch (const std::future_error&) {
        // The window went before the expression could run.
        return std::nullopt;
    }
}

std::optional<nlohmann::json> wait_for_page_value(framework::Window window, const std::string& expression,
    const std::function<bool(const nlohmann::json&)>& match, std::chrono::milliseconds limit)
{
    // The end is checked only before a try, so a limit of zero never runs the expression.
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        auto value = page_value(window, expression, std::chrono::seconds(5));
        // An empty answer counts as no match yet, so `match` sees only values that were really
        // read.
        if (value && match(*value))
            return value;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

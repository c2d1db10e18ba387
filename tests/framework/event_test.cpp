// Events between native code and pages, through the real web view.

#include "framework/detail/app_shared.h"
#include "test_app.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <mutex>

using namespace framework_test;
using nlohmann::json;

namespace {

// Each page listens to two events and tells the native side what it heard; `flush` answers once
// every event delivered before it has been handled.
const char* listening_page = R"(
    const who = location.hash.slice(1);
    const tell = (e) => window.__HOST__.core.invoke('heard', { who, event: e.event, payload: e.payload });
    window.__flush = () => window.__HOST__.core.invoke('flushed', { who });
    Promise.all([window.__HOST__.event.listen('test://tick', tell),
                 window.__HOST__.event.listen('test://from-page', tell)])
        .then(([stopTick]) => { window.__stopTick = stopTick; return window.__HOST__.core.invoke('ready', { who }); });
)";

// Opens the windows a and b, each on the listening page with its name after the "#".
std::expected<void, std::string> open_a_and_b(framework::AppHandle app)
{
    // The label doubles as the part after the "#", which the page reads back as `who`, so reports
    // can be matched to windows. Opening stops at the first failure and passes its error on; b is
    // not tried if a could not be opened.
    for (const char* label : { "a", "b" }) {
        auto window = app.create_window(
            window_at(label, framework::WindowLocation::app(std::string("index.html#") + label)));
        if (!window)
            return std::unexpected(window.error());
    }
    return {};
}

// The test runs as a chain of calls from the pages: two `ready` calls start the emitting, the
// fifth `heard` asks both pages to flush, and the second `flushed` ends the application. The
// recorded events are compared only after the run is over.
TEST(Events, EmittedEventsReachTheirListeners)
{
    std::vector<json> heard;
    std::vector<json> native_heard;
    std::mutex mutex;
    int ready = 0;
    int flushed = 0;

    // Returns true for the three commands it answers and false for any other name. Each branch
    // resolves the reply itself, whatever else it then starts.
    auto handler = [&](framework::CommandCall& call) {
        auto app = call.app;
        const auto& body = *call.body.json();
        if (call.name == "heard") {
            // The order of arrival between the two pages is not fixed, so entries are only
            // collected here and counted later, not compared as a sequence.
            heard.push_back(body);
            call.reply.resolve(nullptr);
            // Once both pages heard the page's own event, and b the targeted one, make sure that
            // nothing else is on its way and finish.
            if (heard.size() == 5) {
                (void)app.window("a")->eval("window.__flush()");
                (void)app.window("b")->eval("window.__flush()");
            }
            return true;
        }
        if (call.name == "ready") {
            call.reply.resolve(nullptr);
            // A page calls `ready` only after both of its `listen` calls have resolved. Emitting
            // at the first `ready` could miss the other page, whose listeners may not be
            // registered yet.
            if (++ready < 2)
                return true;
            // From a worker: to everyone that listens, then to b alone.
            app.runtime().spawn([app] {
                // These calls add up to the five entries that `heard` waits for: n 1 reaches a and
                // b (two), n 2 reaches b alone (one), and the page's own event with n 3 reaches a
                // and b (two). The event nobody listens to adds none. Changing an emit here means
                // changing that five as well.
                app.emit("test://tick", { { "n", 1 } });
                app.emit_to("b", "test://tick", { { "n", 2 } });
                app.emit("test://nobody-listens", { { "n", 0 } });
                (void)app.window("a")->eval("window.__HOST__.event.emit('test://from-page', { n: 3 })");
            });
            return true;
        }
        if (call.name == "flushed") {
            call.reply.resolve(nullptr);
            // Exiting at the fifth `heard` would hide a surplus event still being delivered.
            // Waiting for both flushes gives such an event time to be recorded, and the size check
            // below then fails.
            if (++flushed == 2)
                app.exit(0);
            return true;
        }
        return false;
    };
    auto outcome = run_test_app(make_test_context({ { "/index.html", page_with_script(listening_page) } },
                                    { .commands = { "heard", "ready", "flushed" } }),
        handler, [&](framework::AppHandle app) -> std::expected<void, std::string> {
            // Registered before the windows are opened, so that the page's event cannot come
            // before its native listener. The captured locals outlive the run, since
            // `run_test_app` returns before they go out of scope.
            app.listen("test://from-page", [&](const json& payload) {
                std::lock_guard lock(mutex);
                native_heard.push_back(payload);
            });
            return open_a_and_b(app);
        });
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);

    // Compares whole objects, so an entry counts only if page, event name and payload all match;
    // the order of the keys makes no difference.
    auto count = [&](const json& entry) { return std::count(heard.begin(), heard.end(), entry); };
    // The row with zero times is the one that shows `emit_to` keeping n 2 away from a, although a
    // listens to the same event.
    struct {
        json entry;
        long times;
    } cases[] = {
        { { { "who", "a" }, { "event", "test://tick" }, { "payload", { { "n", 1 } } } }, 1 },
        { { { "who", "b" }, { "event", "test://tick" }, { "payload", { { "n", 1 } } } }, 1 },
        { { { "who", "a" }, { "event", "test://tick" }, { "payload", { { "n", 2 } } } }, 0 },
        { { { "who", "b" }, { "event", "test://tick" }, { "payload", { { "n", 2 } } } }, 1 },
        { { { "who", "a" }, { "event", "test://from-page" }, { "payload", { { "n", 3 } } } }, 1 },
        { { { "who", "b" }, { "event", "test://from-page" }, { "payload", { { "n", 3 } } } }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.dump());
        EXPECT_EQ(count(c.entry), c.times);
    }
    // The rows above add up to five, so this total also catches an entry that no row describes.
    EXPECT_EQ(heard.size(), 5u);
    EXPECT_EQ(native_heard, std::vector<json> { json({ { "n", 3 } }) });
}

// What the application holds of a page's listeners goes with the page's document: when the web
// view goes to another page, and when its window closes. The window b listens throughout.
TEST(Events, APagesListenersGoWithItsDocument)
{
    // Reports `ready` like the listening page but registers nothing, so its call marks the moment
    // when a's new document is running without listeners of its own.
    const std::string quiet_page = page_with_script(
        "window.__HOST__.core.invoke('ready', { who: location.hash.slice(1), quiet: true });");
    struct Seen {
        bool a = false, b = false;
        std::vector<std::string> listening;
    };
    std::map<std::string, Seen> seen;
    // Takes a snapshot of the registry under the stage's name: the answer for each window alone
    // and the list of all listening web views, which have to agree with each other.
    auto look = [&](framework::AppHandle app, const std::string& stage) {
        auto& events = app.shared()->events;
        seen[stage] = { events.webview_listens("a", "test://tick"),
            events.webview_listens("b", "test://tick"), events.webviews_listening("test://tick") };
    };
    int ready = 0;
    auto handler = [&](framework::CommandCall& call) {
        if (call.name != "ready")
            return false;
        call.reply.resolve(nullptr);
        auto app = call.app;
        // The count of `ready` calls drives the test: the first two come from the windows opening,
        // the third from a on the quiet page, the fourth from a back on the listening page. Each
        // step starts the navigation that causes the next call, so the steps cannot overlap.
        switch (++ready) {
        case 1:
            return true;
        case 2:
            // Both pages have finished registering by now, since each calls `ready` after its
            // `listen` calls resolved.
            look(app, "both listen");
            (void)app.window("a")->navigate("app://localhost/quiet.html#a");
            return true;
        case 3:
            look(app, "a went to a page that does not listen");
            (void)app.window("a")->navigate("app://localhost/index.html#a");
            return true;
        case 4:
            // The same label listens again through a new document, so forgetting the old
            // document's listeners must not keep the window from registering new ones.
            look(app, "a came back");
            (void)app.window("a")->close();
            // The window leaves the application's list once its listeners are forgotten.
            g_timeout_add(
                20,
                [](gpointer data) -> gboolean {
                    // A GLib callback is a plain function without captures, so the handle and a
                    // pointer to `look` travel through `data`. The callback owns that pair and
                    // deletes it on the one path that removes the source; while the window is
                    // still listed it is kept for the next try, 20 ms later. `look` itself is a
                    // local of the test and must outlive the run.
                    auto* state = static_cast<std::pair<framework::AppHandle, decltype(look)*>*>(data);
                    if (state->first.window("a"))
                        return G_SOURCE_CONTINUE;
                    (*state->second)(state->first, "a closed");
                    state->first.exit(0);
                    delete state;
                    return G_SOURCE_REMOVE;
                },
                new std::pair<framework::AppHandle, decltype(look)*>(app, &look));
            return true;
        }
        return true;
    };
    // Only `ready` is declared: no event is emitted in this test, so the listening page never gets
    // to call `heard` or `flushed`.
    auto outcome = run_test_app(make_test_context({ { "/index.html", page_with_script(listening_page) },
                                                      { "/quiet.html", quiet_page } },
                                    { .commands = { "ready" } }),
        handler, open_a_and_b);
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);

    using Labels = std::vector<std::string>;
    struct {
        const char* stage;
        bool a, b;
        Labels listening;
    } cases[] = {
        { "both listen", true, true, { "a", "b" } },
        { "a went to a page that does not listen", false, true, { "b" } },
        { "a came back", true, true, { "a", "b" } },
        { "a closed", false, true, { "b" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        // Has to come before the lookups: `seen[...]` would insert an empty entry for a stage that
        // was never reached and compare its defaults instead of reporting the gap.
        ASSERT_TRUE(seen.contains(c.stage));
        EXPECT_EQ(seen[c.stage].a, c.a);
        EXPECT_EQ(seen[c.stage].b, c.b);
        EXPECT_EQ(seen[c.stage].listening, c.listening);
    }
}

// One page checks two things in turn: a listener hears nothing after it was stopped, and listening
// under a malformed name is rejected. The page collects both results and sends them in a single
// `report`.
TEST(Events, UnlistenedAndMisnamedEvents)
{
    std::string page = page_with_script(R"(
        const heard = [];
        (async () => {
            const stop = await window.__HOST__.event.listen('test://tick', (e) => heard.push(e.payload));
            await window.__HOST__.core.invoke('emit', { n: 1 });
            await stop();
            await window.__HOST__.core.invoke('emit', { n: 2 });
            let refused = null;
            try { await window.__HOST__.event.listen('bad name!', () => {}); } catch (e) { refused = e; }
            // One more round trip, so that an event still on its way would have arrived.
            await window.__HOST__.core.invoke('emit', { n: 0, to: 'nobody' });
            window.__HOST__.core.invoke('report', { heard, refused });
        })();
    )");
    json report;
    auto outcome = run_test_app(
        make_test_context({ { "/index.html", page } }, { .commands = { "emit", "report" } }),
        [&](framework::CommandCall& call) {
            const auto& body = *call.body.json();
            if (call.name == "emit") {
                call.app.emit(body.contains("to") ? "test://other" : "test://tick", body);
                call.reply.resolve(nullptr);
                return true;
            }
            // With two commands declared, whatever is not `emit` is the report, which the page
            // sends last, so the application can exit here.
            report = body;
            call.reply.resolve(nullptr);
            call.app.exit(0);
            return true;
        },
        open_main(framework::WindowLocation::app("index.html")));
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    // The payload with n 2 was emitted after `stop()` had resolved and must be missing.
    EXPECT_EQ(report["heard"], json::array({ { { "n", 1 } } }));
    // `refused` starts as null in the page, so this fails too if `listen` accepts the name.
    EXPECT_EQ(report["refused"], "invalid event name");
}

TEST(Events, PayloadsNestedTooDeepAreRefusedAndTheNextCallIsAnswered)
{
    // The page nests each payload itself, so that no deep value is ever built on this side.
    std::string page = page_with_script(R"(
        const nested = (depth) => { let v = 0; for (let i = 0; i < depth; ++i) v = [v]; return v; };
        (async () => {
            const outcomes = [];
            for (const depth of DEPTHS) {
                const outcome = { depth };
                try { outcome.emitted = await window.__HOST__.event.emit('test://deep', nested(depth)); }
                catch (e) { outcome.refused = e; }
                outcome.next = await window.__HOST__.core.invoke('next', { depth });
                outcomes.push(outcome);
            }
            window.__HOST__.core.invoke('report', outcomes);
        })();
    )");
    // The emitted body is {event, payload}: one level above the payload's own.
    struct {
        // Number of arrays around the innermost 0, so 1 stands for [0]. With the enclosing object,
        // 127 gives a body of 128 levels, which is accepted, and 128 gives 129, which is refused;
        // the two rows pin the limit from both sides.
        int depth;
        json expected;
    } cases[] = {
        { 1, { { "depth", 1 }, { "emitted", nullptr }, { "next", 1 } } },
        { 127, { { "depth", 127 }, { "emitted", nullptr }, { "next", 127 } } },
        { 128, { { "depth", 128 }, { "refused", "invalid JSON in the call's body" }, { "next", 128 } } },
        { 10000,
            { { "depth", 10000 }, { "refused", "invalid JSON in the call's body" }, { "next", 10000 } } },
    };
    json depths = json::array();
    for (const auto& c : cases)
        depths.push_back(c.depth);
    // A dumped JSON array is also a valid JavaScript literal, so the page loops over
    // [1,127,128,10000] taken from the table itself. Only the first DEPTHS is replaced, so the
    // name must not appear earlier in the page.
    page.replace(page.find("DEPTHS"), 6, depths.dump());

    json report;
    std::vector<int> heard_depths;
    std::mutex mutex;
    auto outcome = run_test_app(
        make_test_context({ { "/index.html", page } }, { .commands = { "next", "report" } }),
        [&](framework::CommandCall& call) {
            const auto& body = *call.body.json();
            if (call.name == "next") {
                // Echoes the depth, so the page can tell that the call following a refused one got
                // its own answer.
                call.reply.resolve(body["depth"]);
                return true;
            }
            report = body;
            call.reply.resolve(nullptr);
            call.app.exit(0);
            return true;
        },
        [&](framework::AppHandle app) -> std::expected<void, std::string> {
            app.listen("test://deep", [&](const json& payload) {
                int depth = 0;
                // Follows the first element down to something that is not an array: [[0]] gives 2.
                // `front()` needs a non-empty array, which holds because the page always wraps a
                // value.
                for (const json* v = &payload; v->is_array(); v = &v->front())
                    ++depth;
                std::lock_guard lock(mutex);
                heard_depths.push_back(depth);
            });
            auto window = app.create_window(window_at("main", framework::WindowLocation::app("index.html")));
            if (!window)
                return std::unexpected(window.error());
            return {};
        });
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    // Checked before indexing. The page awaits each depth before the next, so the report's order
    // is the table's.
    ASSERT_EQ(report.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].depth);
        EXPECT_EQ(report[i], cases[i].expected);
    }
    // The refused payloads never reach the native listener, not even cut short.
    EXPECT_EQ(heard_depths, (std::vector<int> { 1, 127 }));
}

} // namespace

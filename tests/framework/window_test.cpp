// Windows and web views on a real X server with a window manager: options as the window manager
// sees them, hidden windows, start scripts, failed loads, cleared browsing data, certificates
// of a trusted authority, and the end of the loop.

#include "local_https.h"
#include "test_app.h"
#include "tests/standin/standin.h"
#include "tests/support/temp_folder.h"
#include "x_server.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace framework_test;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// The process id keeps the windows of test processes on the same X server apart, because
// find_x_window looks a window up by its whole title.
std::string unique_title(const std::string& name)
{
    return "framework-test-" + name + "-" + std::to_string(getpid());
}

// The shell's main window: maximized, 1280 by 800, at least 480 by 360.
framework::WindowOptions shell_like(std::string label, bool visible)
{
    // The label also goes into the title, so the tests can find the X window again through
    // requested_state().title.
    auto options = window_at(label, framework::WindowLocation::app("index.html"));
    options.title = unique_title(label);
    options.inner_size = { 1280, 800 };
    options.min_inner_size = framework::Size { 480, 360 };
    options.maximized = true;
    options.visible = visible;
    return options;
}

bool maximized_on_server(const std::string& id)
{
    auto state = run_tool({ "xprop", "-id", id, "_NET_WM_STATE" }).out;
    // Both atoms are needed: a window stretched in one direction only does not count. Empty tool
    // output gives false as well, so the function can be polled while the window manager is still
    // at work.
    return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos
        && state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

// Two windows with the same options, one of them hidden, load a page that calls `ready`. The
// hidden window's call starts a worker that looks at both through the X tools, then shows the
// hidden one and looks again. The run therefore also depends on pages being run in a window that
// is not on screen.
TEST(Windows, ShellOptionsReachTheWindowManager)
{
    std::string page = page_with_script("window.__HOST__.core.invoke('ready', { label: 'x' });");
    // Filled by the command handler and the worker, and read by the test only after run_test_app
    // has returned.
    struct Seen {
        std::optional<std::string> shown_id;
        bool shown_maximized = false;
        std::string min_hints;
        bool hidden_unmapped = false;
        bool hidden_page_called = false;
        bool hidden_shown_maximized = false;
        framework::WindowRequestedState shown_state, hidden_state;
    } seen;

    auto outcome = run_test_app(
        make_test_context({ { "/index.html", page } }, { .commands = { "ready" } }),
        [&](framework::CommandCall& call) {
            if (call.name != "ready")
                return false;
            call.reply.resolve(nullptr);
            // The visible window's page calls too. It gets its answer, but only the hidden
            // window's call goes on, so that one call and not both starts the worker.
            if (call.webview.label != "hidden")
                return true;
            // The hidden window's page runs and calls; now look at both windows from a thread of
            // our own while the main loop goes on.
            seen.hidden_page_called = true;
            // Copied out of the call, because the worker can still be running when this handler
            // has returned and `call` is only a reference.
            auto app = call.app;
            app.runtime().spawn([&seen, app] {
                auto shown = *app.window("shown");
                auto hidden = *app.window("hidden");
                seen.shown_id = std::nullopt;
                // The check stores the id as it asks, so a success leaves it in `seen`. After ten
                // seconds without a window it stays empty, the tool calls below are skipped, and
                // the assertion on shown_id fails.
                wait_until(
                    [&] {
                        return (seen.shown_id
                            = find_x_window(shown.requested_state().title, Visibility::ViewableOnly))
                            .has_value();
                    },
                    10s);
                if (seen.shown_id) {
                    // The window manager maximizes in its own time after the window is mapped, so
                    // the state is polled and not read once.
                    seen.shown_maximized
                        = wait_until([&] { return maximized_on_server(*seen.shown_id); }, 10s);
                    seen.min_hints = run_tool({ "xprop", "-id", *seen.shown_id, "WM_NORMAL_HINTS" }).out;
                }
                // Absence cannot be waited for, so this is a single look. It comes after the wait
                // for the other window and has to stay before show() below.
                seen.hidden_unmapped
                    = !find_x_window(hidden.requested_state().title, Visibility::ViewableOnly);
                // Taken while the window is meant to be maximized: the assertions still expect
                // 1280 by 800 here, so this is the size that was asked for and not the one on
                // screen.
                seen.shown_state = shown.requested_state();
                (void)hidden.show();
                std::optional<std::string> hidden_id;
                wait_until(
                    [&] {
                        return (hidden_id
                            = find_x_window(hidden.requested_state().title, Visibility::ViewableOnly))
                            .has_value();
                    },
                    10s);
                // Without an id there is nothing to ask xprop about; the left side then makes the
                // result false.
                seen.hidden_shown_maximized
                    = hidden_id && wait_until([&] { return maximized_on_server(*hidden_id); }, 10s);
                seen.hidden_state = hidden.requested_state();
                // Has to be the last step: once the loop ends the test goes on to read `seen`, so
                // every result must be stored before.
                app.exit(0);
            });
            return true;
        },
        [](framework::AppHandle app) -> std::expected<void, std::string> {
            // An error returned from this hook ends the run, so a window that cannot be built
            // shows up as a failed outcome and not as a wait without end.
            for (auto [label, visible] : { std::pair { "shown", true }, std::pair { "hidden", false } }) {
                auto window = app.create_window(shell_like(label, visible));
                if (!window)
                    return std::unexpected(window.error());
            }
            return {};
        });
    // The outcome holds either the exit code or an error text, so it is checked before it is
    // dereferenced.
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    EXPECT_TRUE(seen.hidden_page_called);
    // Fatal, unlike its neighbours: without this id the visible window was not found, and the
    // maximized state and size hints below were never read.
    ASSERT_TRUE(seen.shown_id);
    EXPECT_TRUE(seen.shown_maximized);
    EXPECT_NE(seen.min_hints.find("program specified minimum size: 480 by 360"), std::string::npos)
        << seen.min_hints;
    EXPECT_TRUE(seen.hidden_unmapped);
    EXPECT_TRUE(seen.hidden_shown_maximized);
    EXPECT_TRUE(seen.shown_state.maximized);
    EXPECT_EQ(seen.shown_state.inner_size, (framework::Size { 1280, 800 }));
    EXPECT_EQ(seen.shown_state.min_inner_size, (framework::Size { 480, 360 }));
    // The window was created with visible = false, so the requested state has to follow the later
    // show().
    EXPECT_TRUE(seen.hidden_state.visible);
}

// A number that xwininfo prints after `label`, for example "Width:".
int xwininfo_number(const std::string& id, const std::string& label)
{
    auto out = run_tool({ "xwininfo", "-id", id }).out;
    auto at = out.find(label);
    // atoi skips the blanks after the label and stops at the first character that is no digit:
    // "Width: 800" gives 800. A missing label gives -1, which is none of the sizes waited for, so
    // a poll simply asks again.
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + label.size());
}

// Once both pages have loaded, a worker moves the focus from one window to the other, then resizes
// and centres the second. Focus is judged by the events the windows send, size and place by what
// xwininfo reads from the server.
TEST(Windows, FocusEventsAndCentring)
{
    // The window events add to the list while the worker searches it, so both go through the
    // mutex. Entries are never removed: contains() tells whether an event has happened at some
    // time, not whether it still holds.
    struct Seen {
        std::mutex mutex;
        std::vector<std::string> events;
        bool contains(const std::string& event)
        {
            std::lock_guard lock(mutex);
            return std::find(events.begin(), events.end(), event) != events.end();
        }
        void add(std::string event)
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        }
    } seen;
    bool a_focused = false, b_focused_a_left = false, sized = false;
    // Stay at -1 if the window is never found, which is well outside the tolerance checked at the
    // end.
    int x = -1, y = -1;
    std::atomic<int> loaded = 0;

    auto outcome = run_test_app(
        make_test_context({ { "/index.html", "<p>page</p>" } }, { .commands = {} }),
        [](framework::CommandCall&) { return false; },
        [&](framework::AppHandle app) -> std::expected<void, std::string> {
            for (const char* label : { "a", "b" }) {
                auto options = window_at(label, framework::WindowLocation::app("index.html"));
                options.title = unique_title(label);
                auto window = app.create_window(options);
                if (!window)
                    return std::unexpected(window.error());
                // Each window's handler keeps its own name, so that the events of both can share
                // one list, as "a focused" or "b focused".
                std::string name = label;
                (void)window->on_event([&seen, name](const framework::WindowEvent& event) {
                    if (event.kind == framework::WindowEventKind::Focused)
                        seen.add(name + " focused");
                    if (event.kind == framework::WindowEventKind::Unfocused)
                        seen.add(name + " unfocused");
                });
                (void)window->on_load_finished([&, app](const std::string&) {
                    // One counter serves both windows. Only the load that brings it to 2 goes on;
                    // a later one would make it 3 and return here, so the worker is started once.
                    if (++loaded != 2)
                        return;
                    app.runtime().spawn([&, app] {
                        auto a = *app.window("a");
                        auto b = *app.window("b");
                        (void)a.set_focus();
                        // The first window must really have the focus before the second asks for
                        // it, otherwise there would be no focus for it to lose.
                        a_focused = wait_until([&] { return seen.contains("a focused"); }, 10s);
                        (void)b.set_focus();
                        // Both events are awaited together because either of them may come first.
                        b_focused_a_left = wait_until(
                            [&] { return seen.contains("b focused") && seen.contains("a unfocused"); }, 10s);
                        (void)b.set_inner_size({ 800, 600 });
                        (void)b.center();
                        auto id = find_x_window(b.requested_state().title, Visibility::ViewableOnly);
                        // Resizing is asynchronous, so both numbers are polled until they agree.
                        // This also lets the new size settle before the position is read.
                        sized = id
                            && wait_until(
                                [&] {
                                    return xwininfo_number(*id, "Width:") == 800
                                        && xwininfo_number(*id, "Height:") == 600;
                                },
                                10s);
                        if (id) {
                            // An 800 by 600 window centred on 1920 by 1080 starts at (1920 - 800)
                            // / 2 = 560 and (1080 - 600) / 2 = 240. The last readings are kept
                            // even when the time runs out, so a failure shows where the window
                            // stood.
                            wait_until(
                                [&] {
                                    x = xwininfo_number(*id, "Absolute upper-left X:");
                                    y = xwininfo_number(*id, "Absolute upper-left Y:");
                                    return std::abs(x - 560) <= 40 && std::abs(y - 240) <= 40;
                                },
                                10s);
                        }
                        app.exit(0);
                    });
                });
            }
            return {};
        });
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    EXPECT_TRUE(a_focused);
    EXPECT_TRUE(b_focused_a_left);
    EXPECT_TRUE(sized);
    // Centred on the 1920 by 1080 screen, give or take the frame.
    EXPECT_NEAR(x, 560, 40);
    EXPECT_NEAR(y, 240, 40);
}

// The page holds a frame that posts what it can see to its parent, and the parent reports that
// together with its own record. One report thus compares both documents: the host API has to be in
// each, the start scripts' variable in the top one only.
TEST(Windows, StartScriptsRunInTheTopFrameAfterTheHostApi)
{
    // The report waits for the frame's message, so it is sent only after the frame's script has
    // run too.
    std::string top = page_with_script(R"(
        window.addEventListener('message', (e) => window.__HOST__.core.invoke('report', {
            top: window.__order, frame: e.data }));
    )",
        "<iframe src='frame.html'></iframe>");
    // `typeof` turns a missing object into the word "undefined", which survives the way through
    // JSON, where an undefined value would be dropped.
    std::string frame = page_with_script(
        "parent.postMessage({ host: typeof window.__HOST__, order: typeof window.__order }, '*');");
    json report;
    std::string url_from_worker;
    framework::WindowResult title_from_worker;
    auto outcome = run_test_app(
        make_test_context({ { "/index.html", top }, { "/frame.html", frame } }, { .commands = { "report" } }),
        [&](framework::CommandCall& call) {
            if (call.name != "report")
                return false;
            // Stored before the worker is started, and the worker is what ends the run, so the
            // report is complete when the test reads it.
            report = *call.body.json();
            call.reply.resolve(nullptr);
            auto window = *call.webview.window;
            auto app = call.app;
            // Window operations from a worker are carried to the main thread and answered.
            app.runtime().spawn([&, window, app]() mutable {
                // A failure becomes a text that cannot equal the expected address, so the
                // comparison below reports it.
                url_from_worker = window.url().value_or("<failed>");
                title_from_worker = window.set_title("renamed");
                app.exit(0);
            });
            return true;
        },
        [](framework::AppHandle app) -> std::expected<void, std::string> {
            auto options = window_at("main", framework::WindowLocation::app("index.html"));
            // The first script creates the array with the type of the host object at that moment,
            // the second adds to it. Run in the wrong order the second would find no array, and
            // without the host API the first entry would be "undefined".
            options.start_scripts
                = { "window.__order = [typeof window.__HOST__];", "window.__order.push('second');" };
            auto window = app.create_window(options);
            if (!window)
                return std::unexpected(window.error());
            return {};
        });
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    EXPECT_EQ(report["top"], json({ "object", "second" }));
    // The frame has the host API, but the start scripts did not run there.
    EXPECT_EQ(report["frame"], json({ { "host", "object" }, { "order", "undefined" } }));
    EXPECT_EQ(url_from_worker, "app://localhost/index.html");
    EXPECT_TRUE(title_from_worker);
}

// Each window is sent to an address that cannot load: one where the server is gone, one whose
// certificate is not in the extra authority file. The failure hook records the status and draws a
// page of its own, and the run ends when both windows have finished drawing.
TEST(Windows, FailedLoadsReachTheHookWithTheirStatus)
{
    // Two separate certificates: only the first one's trust file is handed to the app at the end,
    // which leaves the second unknown to it.
    auto trusted = make_test_certificate(scratch_folder());
    auto untrusted = make_test_certificate(scratch_folder());
    int closed_port = 0;
    {
        // Lives just long enough to learn a port number. Its life ends with the block, before any
        // window asks for that port.
        LocalHttps gone(trusted, {});
        closed_port = gone.port();
    }
    LocalHttps stranger(untrusted, { { "/", "<p>not for us</p>" } });
    struct {
        const char* label;
        std::string address;
        int status;
    } cases[] = {
        { "refused", "https://localhost:" + std::to_string(closed_port) + "/", 12 },
        { "untrusted", stranger.origin() + "/", 5 },
    };
    // Keyed by label, because the hooks of both windows write here in whatever order the loads
    // end.
    std::map<std::string, int> statuses;
    std::map<std::string, std::string> drawn;
    auto outcome = run_test_app(
        make_test_context({}, { .commands = {} }), [](framework::CommandCall&) { return false; },
        [&](framework::AppHandle app) -> std::expected<void, std::string> {
            for (const auto& c : cases) {
                auto window
                    = app.create_window(window_at(c.label, framework::WindowLocation::external(c.address)));
                if (!window)
                    return std::unexpected(window.error());
                std::string label = c.label;
                auto handle = *window;
                // On a busy machine the engine now and then ends a load as cancelled without a
                // word of its cause (seen with a refused certificate); such a load is made again,
                // a few times at most, so that the status the test reads is the cause's.
                (void)window->on_load_failed([&statuses, label, handle, address = c.address, cancelled = 0](
                                                 const framework::LoadFailure& failure) mutable {
                    auto status = failure.web_error_status;
                    // The counter lives in the lambda, so each window has its own. The first four
                    // cancelled loads are tried again; a fifth falls through and is recorded as
                    // the status, so the retries cannot go on for ever.
                    if (status == framework::WebErrorStatus::OperationCancelled && ++cancelled < 5) {
                        (void)handle.navigate(address);
                        return framework::LoadFailureAction::Handled;
                    }
                    // Recorded before the replacement page is asked for, since the finish of that
                    // page may end the run.
                    statuses[label] = static_cast<int>(status);
                    (void)handle.load_html("<!doctype html><p>offline</p>");
                    return framework::LoadFailureAction::Handled;
                });
                (void)window->on_load_finished([&drawn, label, app](const std::string& address) {
                    drawn[label] = address;
                    // Counts labels and not loads: a window that finishes twice overwrites its own
                    // entry, so the size reaches 2 only when both windows have finished.
                    if (drawn.size() == 2)
                        app.exit(0);
                });
            }
            return {};
        },
        { .extra_ca_file = trusted.trust.string() });
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A label that was never recorded reads as 0 here, which neither case expects, so a
        // missing failure does not pass.
        EXPECT_EQ(statuses[c.label], c.status);
        // The drawn page has no address of its own: neither http nor https.
        EXPECT_EQ(drawn[c.label], "about:blank");
    }
}

// The server's certificate comes from a test authority, and the app is given only that authority's
// trust file. The page then fetches a second address, so the report proves trust for requests made
// by the page as well as for the page itself.
TEST(Windows, PagesOfATrustedAuthorityLoad)
{
    auto certificate = make_test_certificate(scratch_folder(), Issuer::TestAuthority);
    // Both branches report, so a failed fetch ends the run with its error text in the comparison
    // instead of leaving the loop waiting.
    std::string page = page_with_script(R"(
        fetch('/data').then((r) => r.text()).then(
            (text) => window.__HOST__.core.invoke('report', { text }),
            (error) => window.__HOST__.core.invoke('report', { error: String(error) }));
    )");
    LocalHttps server(certificate, { { "/", page }, { "/data", "sub-resource" } });
    json report;
    auto outcome = run_test_app(
        make_test_context({}, { .commands = { "report" }, .remote_origins = { server.origin() } }),
        [&](framework::CommandCall& call) {
            report = *call.body.json();
            call.reply.resolve(nullptr);
            call.app.exit(0);
            return true;
        },
        open_main(framework::WindowLocation::external(server.origin() + "/")),
        { .extra_ca_file = certificate.trust.string() });
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    EXPECT_EQ(report, json({ { "text", "sub-resource" } }));
}

// The shell's tests trust the platform stand-in's own authority through the same switch.
TEST(Windows, TheStandinsAuthorityIsTrusted)
{
    test_support::TempFolder folder("framework-standin");
    auto standin = standin::Standin::start(folder.path());
    ASSERT_TRUE(standin);
    std::string finished;
    // Stays empty unless the failure hook runs, which keeps "no failure" apart from every status
    // number.
    std::optional<int> failed;
    auto outcome = run_test_app(
        make_test_context({}, { .commands = {} }), [](framework::CommandCall&) { return false; },
        [&](framework::AppHandle app) -> std::expected<void, std::string> {
            // The page makes no host call, so the two load hooks below are what ends the run:
            // either one exits, whether the load worked or not.
            auto window = app.create_window(window_at(
                "main", framework::WindowLocation::external(standin->origin() + "/api/sso/session")));
            if (!window)
                return std::unexpected(window.error());
            (void)window->on_load_failed([&, app](const framework::LoadFailure& failure) {
                failed = static_cast<int>(failure.web_error_status);
                app.exit(0);
                return framework::LoadFailureAction::Handled;
            });
            (void)window->on_load_finished([&, app](const std::string& address) {
                finished = address;
                app.exit(0);
            });
            return {};
        },
        { .extra_ca_file = standin->ca_file().string() });
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(finished.starts_with(standin->origin())) << "[" << finished << "]";
}

// Three page visits, each reporting the cookie and the stored value. The second one shows that
// both outlive a navigation, so their absence on the third can only be put down to the clearing in
// between.
TEST(Windows, ClearedBrowsingDataIsGoneForTheNextPage)
{
    auto certificate = make_test_certificate(scratch_folder());
    // Reads the values back after writing them, so the first report already proves that the engine
    // accepted both. The cookie is marked Secure, which fits the https server used here.
    std::string set = page_with_script(R"(
        document.cookie = 'session=one; Secure; SameSite=Lax; Max-Age=3600';
        localStorage.setItem('kept', 'yes');
        window.__HOST__.core.invoke('seen', { cookie: document.cookie, stored: localStorage.getItem('kept') });
    )");
    std::string read = page_with_script(R"(
        window.__HOST__.core.invoke('seen', { cookie: document.cookie, stored: localStorage.getItem('kept') });
    )");
    LocalHttps server(certificate, { { "/set", set }, { "/read", read } });
    std::vector<json> seen;
    auto outcome = run_test_app(
        make_test_context({}, { .commands = { "seen" }, .remote_origins = { server.origin() } }),
        [&](framework::CommandCall& call) {
            // The number of reports so far is the step counter: after 1 comes a plain visit to
            // /read, after 2 the clearing and the same page again, after 3 the exit.
            seen.push_back(*call.body.json());
            call.reply.resolve(nullptr);
            auto window = *call.webview.window;
            if (seen.size() == 1) {
                (void)window.navigate(server.origin() + "/read");
            } else if (seen.size() == 2) {
                // No wait between the two: the navigation must follow the clearing by itself.
                (void)window.clear_browsing_data();
                (void)window.navigate(server.origin() + "/read");
            } else {
                call.app.exit(0);
            }
            return true;
        },
        open_main(framework::WindowLocation::external(server.origin() + "/set")),
        { .extra_ca_file = certificate.trust.string() });
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    // Fatal, because the entries are indexed below.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], json({ { "cookie", "session=one" }, { "stored", "yes" } }));
    EXPECT_EQ(seen[1], json({ { "cookie", "session=one" }, { "stored", "yes" } }));
    // document.cookie is an empty string when there are no cookies, while getItem gives null for a
    // missing key, hence the two different kinds of nothing.
    EXPECT_EQ(seen[2], json({ { "cookie", "" }, { "stored", nullptr } }));
}

// The hook builds two windows, is refused a third with a label in use, and closes the first. The
// rest happens in the first window's Destroyed event, which tries the old handle and label and
// then closes the second window. `steps` fixes the order of it all.
TEST(Application, LoopEndsWithZeroWhenTheLastWindowCloses)
{
    std::vector<std::string> steps;
    auto outcome = run_test_app(
        make_test_context({ { "/index.html", "<p>page</p>" } }, { .commands = {} }),
        [](framework::CommandCall&) { return false; },
        [&](framework::AppHandle app) -> std::expected<void, std::string> {
            auto first = app.create_window(window_at("first", framework::WindowLocation::app("index.html")));
            auto second
                = app.create_window(window_at("second", framework::WindowLocation::app("index.html")));
            if (!first || !second)
                return std::unexpected(std::string("windows not built"));
            auto duplicate
                = app.create_window(window_at("second", framework::WindowLocation::app("index.html")));
            // A text is stored either way, so a wrong result appears in the final comparison as
            // words.
            steps.push_back(duplicate ? "duplicate built" : duplicate.error());
            // A copy of the handle, meant to be used after its window is gone: calls on it must
            // then answer with an error.
            auto closing = *first;
            (void)first->on_event(
                [&steps, closing, app, second = *second](const framework::WindowEvent& event) mutable {
                    // Other events, such as the close request that comes first, are passed over;
                    // the checks below only make sense once the window is gone.
                    if (event.kind != framework::WindowEventKind::Destroyed)
                        return;
                    steps.push_back("first destroyed");
                    steps.push_back(closing.show() ? "show worked" : closing.show().error());
                    // By the time of this event the label must already be free, so a lookup finds
                    // nothing.
                    steps.push_back(app.window("first") ? "still listed" : "label free");
                    // Closing the last window ends the loop without any exit request.
                    (void)second.close();
                });
            (void)first->close();
            return {};
        });
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, 0);
    EXPECT_EQ(steps,
        (std::vector<std::string> { "a window with the label `second` already exists", "first destroyed",
            "the window is closed", "label free" }));
}

// The window is closed inside the setup hook and was never visible. It must still go through the
// usual two events, and the loop must end with code 0 without an exit call.
TEST(Application, ClosingAWindowThatWasNeverShownEndsTheLoop)
{
    std::vector<std::string> events;
    auto outcome = run_test_app(
        make_test_context({ { "/index.html", "<p>page</p>" } }, { .commands = {} }),
        [](framework::CommandCall&) { return false; },
        [&](framework::AppHandle app) -> std::expected<void, std::string> {
            auto options = window_at("hidden", framework::WindowLocation::app("index.html"));
            options.visible = false;
            auto window = app.create_window(options);
            if (!window)
                return std::unexpected(window.error());
            (void)window->on_event([&events](const framework::WindowEvent& event) {
                // Anything else is stored as "other", so an extra event breaks the exact
                // comparison below and is not silently ignored.
                events.push_back(event.kind == framework::WindowEventKind::CloseRequested ? "close requested"
                        : event.kind == framework::WindowEventKind::Destroyed             ? "destroyed"
                                                                                          : "other");
            });
            // GTK alone ignores a close request for a window it never realized.
            if (auto closed = window->close(); !closed)
                return std::unexpected(closed.error());
            return {};
        });
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, 0);
    EXPECT_EQ(events, (std::vector<std::string> { "close requested", "destroyed" }));
}

// The hook fails before any window exists. The run must then give back an error and no exit code,
// with the hook's own text behind a fixed prefix.
TEST(Application, SetupFailureEndsTheRun)
{
    auto outcome = run_test_app(
        make_test_context({}, { .commands = {} }), [](framework::CommandCall&) { return false; },
        [](framework::AppHandle) -> std::expected<void, std::string> {
            return std::unexpected(std::string("no window"));
        });
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "error encountered during setup hook: no window");
}

TEST(Application, ExitFromAnyThreadAndStateByType)
{
    std::vector<bool> managed;
    int kept = 0;
    bool absent = false;
    auto outcome = run_test_app(
        make_test_context({}, { .commands = {} }), [](framework::CommandCall&) { return false; },
        [&](framework::AppHandle app) -> std::expected<void, std::string> {
            // A braced list is evaluated from left to right, so 1 is stored first. The second
            // value of the same type is refused with false, and the first one stays.
            managed = { app.manage<int>(1), app.manage<int>(2) };
            kept = *app.state<int>();
            // State is looked up by type, and a type that was never stored gives a null pointer.
            absent = app.state<double>() == nullptr;
            // The thread holds its own copy of the handle and may ask for the exit before or after
            // this hook returns. The code 7 has to come out as the outcome either way.
            std::thread([app] { app.exit(7); }).detach();
            return {};
        });
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, 7);
    EXPECT_EQ(managed, (std::vector<bool> { true, false }));
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(absent);
}

} // namespace

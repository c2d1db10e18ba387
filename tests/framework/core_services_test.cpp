// The framework's core services called from a real page: window queries against what the X
// server shows, maximising, web views, images and menus, and every command the built-in access
// rules grant.

#include "config/build_access_rules.h"
#include "test_app.h"
#include "x_server.h"

#include <fstream>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace framework_test;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Calls each [command, args, wait] of CALLS in turn; a `wait` polls the call until it answers
// true (at most five seconds), for what the window manager does in its own time. Reports
// {"ok": value} or {"err": text} for each.
const char* calls_script = R"(
    (async () => {
        const invoke = (command, args) => window.__HOST__.core.invoke(command, args);
        const outcomes = [];
        for (const [command, args, wait] of CALLS) {
            try {
                let value = await invoke(command, args);
                // A string wait polls until that field of the answer is above zero, an object
                // until each of its fields is at least the value given.
                const done = (v) => typeof wait === 'string' ? v?.[wait] > 0
                    : typeof wait === 'object' ? Object.entries(wait).every(([key, least]) => v?.[key] >= least)
                    : v === true;
                for (let i = 0; wait && !done(value) && i < 50; ++i) {
                    await new Promise((done) => setTimeout(done, 100));
                    value = await invoke(command, args);
                }
                outcomes.push({ ok: value });
            } catch (error) { outcomes.push({ err: error }); }
        }
        await invoke('report', outcomes);
    })();
)";

// One row of a test. `call` goes to the page unchanged, as an array of the command, its arguments
// and an optional wait. `outcome` is the complete object expected back, with its "ok" or "err"
// member, or null.
struct Case {
    json call;
    json outcome;
};

std::string script_for(const std::vector<Case>& cases)
{
    json calls = json::array();
    for (const auto& c : cases)
        calls.push_back(c.call);
    std::string script = calls_script;
    // JSON text is also a valid JavaScript literal, so the array can stand directly in the loop.
    // The 5 is the length of the word CALLS, which occurs once in the script.
    script.replace(script.find("CALLS"), 5, calls.dump());
    return script;
}

// False also covers a window that is not viewable yet, so a caller can poll this until the window
// manager is done.
bool maximized_on_server(const std::string& title)
{
    auto id = find_x_window(title, Visibility::ViewableOnly);
    if (!id)
        return false;
    auto state = run_tool({ "xprop", "-id", *id, "_NET_WM_STATE" }).out;
    // Both directions have to be set; a window stretched in one direction alone does not count.
    return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos
        && state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

// Runs `script` in a window "main" beside a hidden window "second" and returns what it reported.
// `adjust`, when given, changes the context before the application is built.
json run_page(const std::string& script, std::vector<std::string> commands, const std::string& main_title,
    const std::function<void(framework::AppHandle)>& after = {},
    const std::function<void(framework::config::AppContext&)>& adjust = {})
{
    // The page sends its results through this command, so it needs a grant like the commands under
    // test.
    commands.push_back("report");
    json report;
    auto context
        = make_test_context({ { "/index.html", page_with_script(script) } }, { .commands = commands });
    // Comes after the context is complete and before it is moved into the application, so the hook
    // sees the test's grants and can still replace them.
    if (adjust)
        adjust(context);
    auto outcome = run_test_app(
        std::move(context),
        [&](framework::CommandCall& call) {
            // Answering false leaves the call to the framework's own services, which are what
            // these tests examine.
            if (call.name != "report")
                return false;
            // Copied, because the call and its body belong to the handler's caller, while `report`
            // is read after the application has ended.
            report = *call.body.json();
            call.reply.resolve(nullptr);
            auto app = call.app;
            // The hook may wait for seconds, so it runs outside the handler, after the page has
            // its reply. The handle and the hook are captured by value because the handler returns
            // before the spawned work is done.
            app.runtime().spawn([app, after] {
                if (after)
                    after(app);
                // Ends the application with code 0, which is checked below. It follows the hook,
                // so the windows still exist while the hook looks at them.
                app.exit(0);
            });
            return true;
        },
        [main_title](framework::AppHandle app) -> std::expected<void, std::string> {
            // Created before "main", which is why the lists of windows and web views are expected
            // with "second" first.
            auto second = window_at("second", framework::WindowLocation::app("blank.html"));
            second.visible = false;
            second.title = "second window";
            auto main = window_at("main", framework::WindowLocation::app("index.html"));
            main.title = main_title;
            main.inner_size = { 640, 480 };
            // The braces copy both sets of options, so every setting must be made above this line
            // to take effect.
            for (auto& options : { second, main }) {
                auto window = app.create_window(options);
                if (!window)
                    return std::unexpected(window.error());
            }
            return {};
        });
    // The error may be read only when there is no value, hence the condition before it.
    EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error());
    // A run that failed to start gives -1 here, so it cannot pass for an exit code of 0.
    EXPECT_EQ(outcome.value_or(-1), 0);
    return report;
}

// Runs the calls of `cases`, compares, and returns the report. A case with a null outcome only
// has to succeed.
json run_cases(const std::vector<Case>& cases, const std::string& main_title,
    const std::function<void(framework::AppHandle)>& after = {})
{
    std::vector<std::string> commands;
    // Every command in the table is granted from its first element, so a new row needs no separate
    // list of permissions.
    for (const auto& c : cases)
        commands.push_back(c.call[0]);
    auto report = run_page(script_for(cases), commands, main_title, after);
    EXPECT_EQ(report.size(), cases.size());
    // Bounded by both sizes, so a short report still has its existing rows compared after the size
    // check has failed.
    for (std::size_t i = 0; i < cases.size() && i < report.size(); ++i) {
        SCOPED_TRACE(cases[i].call.dump());
        if (cases[i].outcome.is_null())
            EXPECT_TRUE(report[i].contains("ok")) << report[i].dump();
        else
            EXPECT_EQ(report[i], cases[i].outcome);
    }
    // An incomplete report is replaced by an empty array. Callers check the size before they
    // index, so they stop there instead of reading rows that are absent.
    return report.is_array() && report.size() == cases.size() ? report : json::array();
}

TEST(CoreServices, WindowQueriesAndMaximising)
{
    // The process number keeps the title apart from windows of another test run on the same
    // display, since the window is looked up by title.
    const std::string title = "framework-test-core-" + std::to_string(getpid());
    const json monitor = { { "name", nullptr }, { "position", { { "x", 0 }, { "y", 0 } } },
        { "size", { { "width", 1920 }, { "height", 1080 } } }, { "scaleFactor", 1 } };
    auto ok = [](json value) { return json { { "ok", std::move(value) } }; };
    // The rows run in order on one page and depend on it: the size and the first is_maximized are
    // read before the toggle, the polling is_maximized after it, and the frame's position last.
    // The developer tools are toggled twice on the hidden window, so the second call undoes the
    // first. The checks after the run pick rows by number, so a row added or removed above them
    // shifts those numbers.
    std::vector<Case> cases {
        { { "plugin:window|get_all_windows", json::object() }, ok({ "second", "main" }) },
        { { "plugin:window|title", json::object() }, ok(title) },
        { { "plugin:window|title", { { "label", "second" } } }, ok("second window") },
        { { "plugin:window|title", { { "label", "third" } } }, { { "err", "window not found: third" } } },
        { { "plugin:window|inner_size", json::object() }, ok({ { "width", 640 }, { "height", 480 } }) },
        { { "plugin:window|scale_factor", json::object() }, ok(1) },
        { { "plugin:window|theme", json::object() }, ok("light") },
        { { "plugin:window|activity_name", json::object() }, ok(nullptr) },
        { { "plugin:window|is_visible", json::object() }, ok(true) },
        { { "plugin:window|is_visible", { { "label", "second" } } }, ok(false) },
        { { "plugin:window|is_resizable", json::object() }, ok(true) },
        { { "plugin:window|is_fullscreen", json::object() }, ok(false) },
        { { "plugin:webview|get_all_webviews", json::object() },
            ok({ { { "label", "second" }, { "windowLabel", "second" } },
                { { "label", "main" }, { "windowLabel", "main" } } }) },
        { { "plugin:webview|webview_size", json::object() }, ok({ { "width", 640 }, { "height", 480 } }) },
        { { "plugin:webview|webview_position", json::object() }, ok({ { "x", 0 }, { "y", 0 } }) },
        { { "plugin:webview|internal_toggle_devtools", { { "label", "second" } } }, ok(nullptr) },
        { { "plugin:webview|internal_toggle_devtools", { { "label", "second" } } }, ok(nullptr) },
        { { "plugin:webview|webview_size", { { "label", "third" } } },
            { { "err", "webview not found: third" } } },
        { { "plugin:window|is_maximized", json::object() }, ok(false) },
        { { "plugin:window|internal_toggle_maximize", json::object() }, ok(nullptr) },
        { { "plugin:window|is_maximized", json::object(), true }, ok(true) },
        { { "plugin:window|monitor_from_point", { { "x", -5000 }, { "y", 10 } } }, ok(nullptr) },
        // A monitor holds the points from its left and top edges up to, not including, its
        // right and bottom edges.
        { { "plugin:window|monitor_from_point", { { "x", 1920 }, { "y", 10 } } }, ok(nullptr) },
        { { "plugin:window|monitor_from_point", { { "x", 10 }, { "y", 1080 } } }, ok(nullptr) },
        { { "plugin:window|monitor_from_point", { { "x", 1919.5 }, { "y", 1079 } } }, nullptr },
        { { "plugin:window|monitor_from_point", { { "x", 10 } } },
            { { "err",
                "invalid args `y` for command `plugin:window|monitor_from_point`: command "
                "plugin:window|monitor_from_point missing required key y" } } },
        { { "plugin:window|available_monitors", json::object() }, nullptr },
        { { "plugin:window|primary_monitor", json::object() }, nullptr },
        { { "plugin:window|cursor_position", json::object() }, nullptr },
        // The frame moves in a step of its own after the maximising.
        { { "plugin:window|outer_position", json::object(), json::object({ { "x", 0 } }) }, nullptr },
    };
    // Set by the hook while the window still exists. The page's own is_maximized answer comes from
    // the framework; this one asks the X server through xprop.
    bool maximized_seen = false;
    auto report = run_cases(cases, title, [&](framework::AppHandle) {
        maximized_seen = wait_until([&] { return maximized_on_server(title); }, 10s);
    });
    EXPECT_TRUE(maximized_seen);
    // Stops here when run_cases returned an empty array, since rows are read by number from now
    // on.
    ASSERT_EQ(report.size(), cases.size());
    // Row numbers are written as AT plus the row's place without the six web-view rows. The list
    // of monitors is thus row 26, the primary monitor row 27, the lookup of the point 1919.5 by
    // 1079 row 24, and the frame's position row 29.
    constexpr std::size_t AT = 6; // the web-view cases before the maximising
    // The private X server has one screen of 1920 by 1080.
    auto& monitors = report[AT + 20]["ok"];
    ASSERT_EQ(monitors.size(), 1u);
    // Three ways to ask for the same single screen: the list, the primary monitor and the lookup
    // by a point. They must agree on its geometry.
    for (const auto& shown : { monitors[0], report[AT + 21]["ok"], report[AT + 18]["ok"] }) {
        SCOPED_TRACE(shown.dump());
        // The monitor's name is left out of the comparison.
        for (const char* key : { "position", "size", "scaleFactor" })
            EXPECT_EQ(shown[key], monitor[key]);
    }
    // Maximised, the window's frame lies on the screen.
    auto& frame = report[AT + 23]["ok"];
    // The exact position is up to the window manager, so only a range is required.
    EXPECT_GE(frame["x"].get<int>(), 0);
    EXPECT_LT(frame["x"].get<int>(), 1920);
}

// A PNG of the given pixels, as the system's own image writer makes it.
std::vector<std::uint8_t> png_of(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    // The pixbuf borrows the caller's pixels instead of copying them, so `rgba` must live until
    // the unref below. The arguments mean 8 bits per channel with alpha, and rows of width * 4
    // bytes without padding.
    GdkPixbuf* pixels = gdk_pixbuf_new_from_data(
        rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4, nullptr, nullptr);
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixels, &buffer, &size, "png", nullptr, nullptr));
    // Copies the encoded bytes, because the library's buffer is released on the next line.
    std::vector<std::uint8_t> png(buffer, buffer + size);
    g_free(buffer);
    g_object_unref(pixels);
    return png;
}

TEST(CoreServices, ImagesRoundTripAndClose)
{
    // Four pixels of four bytes: opaque red, half-transparent green, fully transparent blue and
    // one with a very low alpha. Code that multiplied colours by alpha on the way would lose the
    // blue entirely and change the last pixel, so the exact comparison catches it.
    const std::vector<std::uint8_t> pixels { 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6 };
    const auto png = png_of(pixels, 2, 2);
    const auto png_path = (scratch_folder() / "pixels.png").string();
    {
        // The inner block closes the file, so its content is written out before the page opens it.
        std::ofstream out(png_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    // The same picture is obtained in three ways: from raw pixels, from PNG bytes sent as the
    // whole body, and from a file. `attempt` turns a rejected call into a value, so the expected
    // errors do not end the script. Anything unexpected reaches the outer catch, which still sends
    // a report and thereby lets the application exit.
    std::string script = R"(
        (async () => {
          const invoke = (command, args) => window.__HOST__.core.invoke(command, args);
          try {
            const attempt = (command, args) => invoke(command, args).then((ok) => ({ ok }), (err) => ({ err }));
            const read = async (rid) => ({ rgba: await invoke('plugin:image|rgba', { rid }),
                                           size: await invoke('plugin:image|size', { rid }) });
            const made = await invoke('plugin:image|new', { rgba: PIXELS, width: 2, height: 2 });
            const decoded = await invoke('plugin:image|from_bytes', new Uint8Array(PNG));
            const opened = await invoke('plugin:image|from_path', { path: PATH });
            const report = { made: await read(made), decoded: await read(decoded), opened: await read(opened) };
            report.closed = await attempt('plugin:resources|close', { rid: made });
            report.after = await attempt('plugin:image|size', { rid: made });
            report.again = await attempt('plugin:resources|close', { rid: made });
            report.mismatch = await attempt('plugin:image|new', { rgba: PIXELS, width: 3, height: 2 });
            report.garbage = await attempt('plugin:image|from_bytes', { bytes: [1, 2, 3] });
            await invoke('report', report);
          } catch (error) { await invoke('report', { failure: String(error) }); }
        })();
    )";
    // Replaces every occurrence, as PIXELS stands in the script twice. The search resumes at the
    // start of the inserted text, so a value must not contain its own placeholder.
    auto put = [&](std::string_view name, const json& value) {
        for (auto at = script.find(name); at != std::string::npos; at = script.find(name, at))
            script.replace(at, name.size(), value.dump());
    };
    put("PIXELS", pixels);
    put("PNG", png);
    // Put in last, so the text of the path is not searched for the other placeholders.
    put("PATH", png_path);
    auto report = run_page(script,
        { "plugin:image|new", "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|rgba",
            "plugin:image|size", "plugin:resources|close" },
        "framework-test-images");
    // The failure report has none of the members read below, so the test stops with the script's
    // error text.
    ASSERT_FALSE(report.contains("failure")) << report.dump();
    // PNG is lossless, so the decoded and the opened image must equal the raw one, including
    // colours under zero alpha.
    const json read { { "rgba", pixels }, { "size", { { "width", 2 }, { "height", 2 } } } };
    EXPECT_EQ(report["made"], read);
    EXPECT_EQ(report["decoded"], read);
    EXPECT_EQ(report["opened"], read);
    EXPECT_EQ(report["closed"], json({ { "ok", nullptr } }));
    // Closing ends the id: reading the image and closing it a second time both have to fail.
    EXPECT_TRUE(report["after"].contains("err")) << report.dump();
    EXPECT_TRUE(report["again"].contains("err")) << report.dump();
    // Three by two pixels of four bytes would need 24 bytes, and the script passes the 16 of the
    // two-by-two image.
    EXPECT_EQ(
        report["mismatch"], json({ { "err", "the RGBA data of 16 bytes does not fit an image of 3 by 2" } }));
    EXPECT_TRUE(report["garbage"].contains("err")) << report.dump();
}

} // namespace

TEST(CoreServices, MenusAndTheWindowMenuBar)
{
    auto ok = [](json value) { return json { { "ok", std::move(value) } }; };
    // Resource ids count from 1 in each application: the items 1 and 2, then the menu 3.
    std::vector<Case> cases {
        { { "plugin:menu|new",
              { { "kind", "MenuItem" }, { "options", { { "id", "open" }, { "text", "Open" } } } } },
            ok({ 1, "open" }) },
        { { "plugin:menu|new",
              { { "kind", "Check" }, { "options", { { "id", "wrap" }, { "text", "Wrap" } } } } },
            ok({ 2, "wrap" }) },
        { { "plugin:menu|new",
              { { "kind", "Submenu" },
                  { "options",
                      { { "id", "file" }, { "text", "File" },
                          { "items", { { 1, "MenuItem" }, { 2, "Check" } } } } } } },
            ok({ 3, "file" }) },
        { { "plugin:menu|new", { { "kind", "Menu" }, { "options", { { "items", { { 3, "Submenu" } } } } } } },
            ok({ 4, "4" }) },
        { { "plugin:menu|get", { { "rid", 4 }, { "kind", "Menu" }, { "id", "wrap" } } },
            ok({ 2, "wrap", "Check" }) },
        { { "plugin:menu|set_text", { { "rid", 1 }, { "kind", "MenuItem" }, { "text", "Open..." } } },
            ok(nullptr) },
        { { "plugin:menu|text", { { "rid", 1 }, { "kind", "MenuItem" } } }, ok("Open...") },
        { { "plugin:menu|set_checked", { { "rid", 2 }, { "checked", true } } }, ok(nullptr) },
        { { "plugin:menu|is_checked", { { "rid", 2 } } }, ok(true) },
        { { "plugin:menu|set_enabled", { { "rid", 1 }, { "kind", "MenuItem" }, { "enabled", false } } },
            ok(nullptr) },
        { { "plugin:menu|is_enabled", { { "rid", 1 }, { "kind", "MenuItem" } } }, ok(false) },
        { { "plugin:menu|set_accelerator",
              { { "rid", 1 }, { "kind", "MenuItem" }, { "accelerator", "CmdOrCtrl+O" } } },
            ok(nullptr) },
        { { "plugin:menu|remove", { { "rid", 3 }, { "kind", "Submenu" }, { "item", { 2, "Check" } } } },
            ok(nullptr) },
        { { "plugin:menu|items", { { "rid", 3 }, { "kind", "Submenu" } } },
            ok({ { 1, "open", "MenuItem" } }) },
        { { "plugin:menu|set_as_window_menu", { { "rid", 4 } } }, ok(nullptr) },
        // The menu bar above the web view pushes it down.
        { { "plugin:webview|webview_position", json::object(), "y" }, nullptr },
        { { "plugin:menu|text", { { "rid", 99 }, { "kind", "MenuItem" } } },
            { { "err", "resource id 99 is invalid" } } },
        { { "plugin:menu|items", { { "rid", 1 }, { "kind", "Menu" } } },
            { { "err", "resource id 1 is not a menu" } } },
        { { "plugin:menu|set_checked", { { "rid", 2 } } },
            { { "err",
                "invalid args `checked` for command `plugin:menu|set_checked`: command "
                "plugin:menu|set_checked "
                "missing required key checked" } } },
        { { "plugin:menu|set_accelerator", { { "rid", 1 }, { "accelerator", "Ctrl+Nokey" } } },
            { { "err", "invalid accelerator: Ctrl+Nokey" } } },
        // The menu 4 holds the submenu 3: 3 may not hold 4, which would make the bar endless.
        { { "plugin:menu|append", { { "rid", 3 }, { "items", { { 4, "Menu" } } } } },
            { { "err", "a menu cannot hold itself" } } },
        // Nor what holds 4 (two levels above 3), nor what holds that (three levels above).
        { { "plugin:menu|new", { { "kind", "Submenu" }, { "options", { { "items", { { 4, "Menu" } } } } } } },
            ok({ 5, "5" }) },
        { { "plugin:menu|append", { { "rid", 3 }, { "items", { { 5, "Submenu" } } } } },
            { { "err", "a menu cannot hold itself" } } },
        { { "plugin:menu|new",
              { { "kind", "Submenu" }, { "options", { { "items", { { 5, "Submenu" } } } } } } },
            ok({ 6, "6" }) },
        { { "plugin:menu|insert", { { "rid", 3 }, { "items", { { 6, "Submenu" } } }, { "position", 0 } } },
            { { "err", "a menu cannot hold itself" } } },
        // A member of the wrong type makes the JSON library throw; the call must still settle.
        { { "plugin:menu|new", { { "kind", "MenuItem" }, { "options", { { "text", nullptr } } } } },
            { { "err", "[json.exception.type_error.302] type must be string, but is null" } } },
        { { "plugin:menu|items", { { "rid", 3 }, { "kind", "Submenu" } } },
            ok({ { 1, "open", "MenuItem" } }) },
    };
    auto report = run_cases(cases, "framework-test-menu-" + std::to_string(getpid()));
    ASSERT_EQ(report.size(), cases.size());
    // Row 15 is the web view's position. The page stops polling after 50 tries and reports
    // whatever it has, so the value needs its own check here.
    EXPECT_GT(report[15]["ok"]["y"].get<int>(), 0);
}

// Menus that a page shapes to hold the main thread: submenus that stand in many places, chains
// nested ever deeper from either end, and the deepest of several ways down. Each shape is made
// through the real commands; what the page was let do is reported for each.
TEST(CoreServices, MenuTreesKeepWithinTheirDepthAndShownSize)
{
    // The first two loops grow a nest until a call is refused and then step the counter back, so
    // it holds the number that succeeded. The nest of shared submenus doubles at each level, which
    // lets 41 entries stand for trillions of places. In the `shown` group the order matters: a
    // refused addition must leave the menu bar at 8191 items, from which the next addition is
    // counted.
    std::string script = R"(
        (async () => {
          const invoke = (command, args) => window.__HOST__.core.invoke(command, args);
          const attempt = (command, args) => invoke(command, args).then((ok) => ({ ok }), (err) => ({ err }));
          const make = async (kind, items) => (await invoke('plugin:menu|new', { kind, options: { text: kind, items } }))[0];
          const report = {};
          try {
            // Each submenu made with the one before: the 65th level is refused.
            let below = await make('Submenu', []);
            let made = 1;
            let refused = null;
            for (; made < 100 && !refused; ++made) {
              const next = await attempt('plugin:menu|new', { kind: 'Submenu', options: { items: [below] } });
              if (next.err) { refused = next.err; --made; } else below = next.ok[0];
            }
            report.made_below = { made, refused };

            // Each submenu put into the one before, from the top: the menu on top is a level too.
            let last = await make('Menu', []);
            let appended = 0;
            for (refused = null; appended < 100 && !refused; ++appended) {
              const next = await make('Submenu', []);
              refused = (await attempt('plugin:menu|append', { rid: last, items: [next] })).err ?? null;
              if (refused) --appended; else last = next;
            }
            report.grown_from_the_top = { appended, refused };

            // A submenu held by a shallow menu first and by a chain of 62 after: the chain counts.
            const held = await make('Submenu', []);
            await make('Menu', [held]);
            let chain = held;
            for (let i = 0; i < 62; ++i)
              chain = await make('Submenu', [chain]);
            report.deepest_way_down = {
              one_level: await attempt('plugin:menu|append', { rid: held, items: [await make('Submenu', [])] }),
              two_levels: await attempt('plugin:menu|append', { rid: held, items: [await make('Submenu', [await make('Submenu', [])])] }),
            };

            // Each level holds the one below twice: level k builds 2^(k+1) - 2 items below it.
            const levels = [await make('MenuItem', undefined)];
            for (let k = 1; k <= 40; ++k)
              levels.push(await make('Submenu', [levels[k - 1], levels[k - 1]]));
            const bar = async (k) => make('Menu', [levels[k]]);
            const shown = await bar(12); // 8191 items
            report.shown = {
              shown: await attempt('plugin:menu|set_as_window_menu', { rid: shown }),
              more_than_fit: await attempt('plugin:menu|append', { rid: shown, items: [levels[11]] }),
              // Level 1 stands in 2048 places of the bar, level 3 in 512.
              into_2048_places: await attempt('plugin:menu|append', { rid: levels[1], items: [await make('MenuItem', undefined)] }),
              into_512_places: await attempt('plugin:menu|append', { rid: levels[3], items: [await make('MenuItem', undefined)] }),
              too_big_for_the_window: await attempt('plugin:menu|set_as_window_menu', { rid: await bar(13) }),
              too_big_for_the_application: await attempt('plugin:menu|set_as_app_menu', { rid: await bar(13) }),
            };
            const huge = await bar(40);
            report.huge = {
              get: await attempt('plugin:menu|get', { rid: huge, id: 'nowhere' }),
              appended: await attempt('plugin:menu|append', { rid: await make('Menu', []), items: [levels[40]] }),
              popup: await attempt('plugin:menu|popup', { rid: huge }),
              shown: await attempt('plugin:menu|set_as_window_menu', { rid: huge }),
            };
          } catch (error) { report.failure = String(error); }
          await invoke('report', report);
        })();
    )";
    // The exact texts a page receives. `made_below` holds the bare text, so it takes the "err"
    // member instead of the whole object.
    const json too_deep = { { "err", "a menu cannot nest more than 64 levels deep" } };
    const json too_big = { { "err", "a menu cannot show more than 10000 items" } };
    const json fine = { { "ok", nullptr } };
    // Growing from the top stops at 63 submenus because the menu above them makes 64. A chain of
    // 62 over the held submenu leaves room for one level more, not two. On the bar of 8191 items,
    // the level-11 submenu would add 4095 and give 12286, and one item in 2048 places would give
    // 10239, both above 10000; one item in 512 places gives 8703 and fits. The huge menu may be
    // searched and put into a menu that is not on show; showing it is what gets refused.
    struct {
        const char* shape;
        json outcome;
    } cases[] = {
        { "made_below", { { "made", 64 }, { "refused", too_deep["err"] } } },
        { "grown_from_the_top", { { "appended", 63 }, { "refused", too_deep["err"] } } },
        { "deepest_way_down", { { "one_level", fine }, { "two_levels", too_deep } } },
        { "shown",
            { { "shown", fine }, { "more_than_fit", too_big }, { "into_2048_places", too_big },
                { "into_512_places", fine }, { "too_big_for_the_window", too_big },
                { "too_big_for_the_application", too_big } } },
        { "huge", { { "get", fine }, { "appended", fine }, { "popup", too_big }, { "shown", too_big } } },
    };
    auto report = run_page(script,
        { "plugin:menu|new", "plugin:menu|append", "plugin:menu|get", "plugin:menu|popup",
            "plugin:menu|set_as_window_menu", "plugin:menu|set_as_app_menu" },
        "framework-test-menu-trees-" + std::to_string(getpid()));
    // An unexpected exception leaves later shapes out of the report, so its text is shown instead
    // of a series of mismatches.
    ASSERT_FALSE(report.contains("failure")) << report.dump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(report[c.shape], c.outcome);
    }
}

// Every framework command that the built-in access rules grant is answered by its service when a
// page of the application's own origin calls it: a command whose name in the table of framework
// commands differs from its service's is granted under a name that answers "not found". The tray
// service alone is not installed. Each call names a window that does not exist, so that none
// acts on the test's window; an argument error shows as well as an answer that the service is
// there.
TEST(CoreServices, EveryGrantedCommandIsAnsweredButTheTrays)
{
    // Not const, because the whole set of rules is moved into the context further down.
    framework::access::AccessRules built_in = config::build_access_rules();
    // Taken from the built-in rules themselves, so a command granted there later is tested without
    // a change here.
    std::vector<std::string> granted;
    for (const auto& [key, entries] : built_in.allow_list)
        if (key.starts_with("plugin:"))
            granted.push_back(key);

    // The calls run one after another, and a rejected one is stored under its command like any
    // other answer. The report is therefore an object keyed by command, not a list.
    std::string script = R"(
        (async () => {
          const outcomes = {};
          for (const command of COMMANDS) {
            try {
              outcomes[command] = { ok: await window.__HOST__.core.invoke(command, { label: 'nowhere' }) };
            } catch (error) { outcomes[command] = { err: error }; }
          }
          await window.__HOST__.core.invoke('report', outcomes);
        })();
    )";
    // The 8 is the length of the placeholder, which occurs once in the script.
    script.replace(script.find("COMMANDS"), 8, json(granted).dump());
    // No commands are listed here, because the hook replaces the test's rules with the built-in
    // ones before the application is built.
    auto report
        = run_page(script, {}, "framework-test-granted", {}, [&](framework::config::AppContext& context) {
              // The built-in grant, and beside it the test's own command that carries the answers back.
              built_in.allow_list.emplace("report", context.access_rules.allow_list.at("report"));
              // Must follow the line above, which still reads the grant for "report" from the
              // rules that are replaced here.
              context.access_rules = std::move(built_in);
          });

    // One answer for each command. A page that could not report leaves null, whose size is 0, and
    // the test stops before looking up answers.
    ASSERT_EQ(report.size(), granted.size()) << report.dump();
    for (const auto& key : granted) {
        SCOPED_TRACE(key);
        const json& answer = report[key];
        // A refusal by the access rules would also differ from "not found" and so pass the check
        // below for a service that was never reached.
        EXPECT_NE(answer, json({ { "err", "Command " + key + " not allowed by ACL" } }));
        // Compared with the full text, so an error from a service that merely mentions something
        // not found, such as an unknown window, does not count.
        bool not_found = answer == json({ { "err", "Command " + key + " not found" } });
        // Works in both directions: a tray command must be unknown, and a command of another
        // service must not be.
        EXPECT_EQ(not_found, key.starts_with("plugin:tray|")) << answer.dump();
    }
}

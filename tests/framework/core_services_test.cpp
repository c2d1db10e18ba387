// The framework's core services called from a real page: window queries against what the X
// server shows, maximising, web views, images and menus, and every command the built-in access
// rules grant.

#include "config/access_rules.h"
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

// Calls each [command, args] of CALLS in turn; an entry "wait" polls the next call until it
// answers true (at most five seconds). Reports {"ok": value} or {"err": text} for each.
const char* calls_script = R"(
    (async () => {
        const invoke = (command, args) => window.__HOST__.core.invoke(command, args);
        const outcomes = [];
        for (const [command, args, wait] of CALLS) {
            try {
                let value = await invoke(command, args);
                // A string wait polls until that field of the answer is above zero.
                const done = (v) => typeof wait === 'string' ? v?.[wait] > 0 : v === true;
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
    script.replace(script.find("CALLS"), 5, calls.dump());
    return script;
}

bool maximized_on_server(const std::string& title)
{
    auto id = find_x_window(title, Visibility::ViewableOnly);
    if (!id)
        return false;
    auto state = run_tool({ "xprop", "-id", *id, "_NET_WM_STATE" }).out;
    return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos
        && state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

// Runs `script` in a window "main" beside a hidden window "second" and returns what it reported.
// `adjust`, when given, changes the context before the application is built.
json run_page(const std::string& script, std::vector<std::string> commands, const std::string& main_title,
    const std::function<void(framework::AppHandle)>& after = {},
    const std::function<void(config::AppContext&)>& adjust = {})
{
    commands.push_back("report");
    json report;
    auto context
        = make_test_context({ { "/index.html", page_with_script(script) } }, { .commands = commands });
    if (adjust)
        adjust(context);
    auto outcome = run_test_app(
        std::move(context),
        [&](framework::CommandCall& call) {
            if (call.name != "report")
                return false;
            report = *call.body.json();
            call.reply.resolve(nullptr);
            auto app = call.app;
            app.runtime().spawn([app, after] {
                if (after)
                    after(app);
                app.exit(0);
            });
            return true;
        },
        [main_title](framework::AppHandle app) -> std::expected<void, std::string> {
            auto second = window_at("second", framework::WindowLocation::app("blank.html"));
            second.visible = false;
            second.title = "second window";
            auto main = window_at("main", framework::WindowLocation::app("index.html"));
            main.title = main_title;
            main.inner_size = { 640, 480 };
            for (auto& options : { second, main }) {
                auto window = app.create_window(options);
                if (!window)
                    return std::unexpected(window.error());
            }
            return {};
        });
    EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error());
    EXPECT_EQ(outcome.value_or(-1), 0);
    return report;
}

// Runs the calls of `cases`, compares, and returns the report. A case with a null outcome only
// has to succeed.
json run_cases(const std::vector<Case>& cases, const std::string& main_title,
    const std::function<void(framework::AppHandle)>& after = {})
{
    std::vector<std::string> commands;
    for (const auto& c : cases)
        commands.push_back(c.call[0]);
    auto report = run_page(script_for(cases), commands, main_title, after);
    EXPECT_EQ(report.size(), cases.size());
    for (std::size_t i = 0; i < cases.size() && i < report.size(); ++i) {
        SCOPED_TRACE(cases[i].call.dump());
        if (cases[i].outcome.is_null())
            EXPECT_TRUE(report[i].contains("ok")) << report[i].dump();
        else
            EXPECT_EQ(report[i], cases[i].outcome);
    }
    return report.is_array() && report.size() == cases.size() ? report : json::array();
}

TEST(CoreServices, WindowQueriesAndMaximising)
{
    const std::string title = "framework-test-core-" + std::to_string(getpid());
    const json monitor = { { "name", nullptr }, { "position", { { "x", 0 }, { "y", 0 } } },
        { "size", { { "width", 1920 }, { "height", 1080 } } }, { "scaleFactor", 1 } };
    auto ok = [](json value) { return json { { "ok", std::move(value) } }; };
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
        { { "plugin:window|monitor_from_point", { { "x", 10 } } },
            { { "err",
                "invalid args `y` for command `plugin:window|monitor_from_point`: command "
                "plugin:window|monitor_from_point missing required key y" } } },
        { { "plugin:window|available_monitors", json::object() }, nullptr },
        { { "plugin:window|primary_monitor", json::object() }, nullptr },
        { { "plugin:window|cursor_position", json::object() }, nullptr },
        { { "plugin:window|outer_position", json::object() }, nullptr },
    };
    bool maximized_seen = false;
    auto report = run_cases(cases, title, [&](framework::AppHandle) {
        maximized_seen = wait_until([&] { return maximized_on_server(title); }, 10s);
    });
    EXPECT_TRUE(maximized_seen);
    ASSERT_EQ(report.size(), cases.size());
    constexpr std::size_t AT = 6; // the web-view cases before the maximising
    // The private X server has one screen of 1920 by 1080.
    auto& monitors = report[AT + 17]["ok"];
    ASSERT_EQ(monitors.size(), 1u);
    for (const auto& shown : { monitors[0], report[AT + 18]["ok"] }) {
        SCOPED_TRACE(shown.dump());
        for (const char* key : { "position", "size", "scaleFactor" })
            EXPECT_EQ(shown[key], monitor[key]);
    }
    // Maximised, the window's frame lies on the screen.
    auto& frame = report[AT + 20]["ok"];
    EXPECT_GE(frame["x"].get<int>(), 0);
    EXPECT_LT(frame["x"].get<int>(), 1920);
}

// A PNG of the given pixels, as the system's own image writer makes it.
std::vector<std::uint8_t> png_of(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    GdkPixbuf* pixels = gdk_pixbuf_new_from_data(
        rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4, nullptr, nullptr);
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixels, &buffer, &size, "png", nullptr, nullptr));
    std::vector<std::uint8_t> png(buffer, buffer + size);
    g_free(buffer);
    g_object_unref(pixels);
    return png;
}

TEST(CoreServices, ImagesRoundTripAndClose)
{
    const std::vector<std::uint8_t> pixels { 255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6 };
    const auto png = png_of(pixels, 2, 2);
    const auto png_path = (scratch_folder() / "pixels.png").string();
    {
        std::ofstream out(png_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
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
    auto put = [&](std::string_view name, const json& value) {
        for (auto at = script.find(name); at != std::string::npos; at = script.find(name, at))
            script.replace(at, name.size(), value.dump());
    };
    put("PIXELS", pixels);
    put("PNG", png);
    put("PATH", png_path);
    auto report = run_page(script,
        { "plugin:image|new", "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|rgba",
            "plugin:image|size", "plugin:resources|close" },
        "framework-test-images");
    ASSERT_FALSE(report.contains("failure")) << report.dump();
    const json read { { "rgba", pixels }, { "size", { { "width", 2 }, { "height", 2 } } } };
    EXPECT_EQ(report["made"], read);
    EXPECT_EQ(report["decoded"], read);
    EXPECT_EQ(report["opened"], read);
    EXPECT_EQ(report["closed"], json({ { "ok", nullptr } }));
    EXPECT_TRUE(report["after"].contains("err")) << report.dump();
    EXPECT_TRUE(report["again"].contains("err")) << report.dump();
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
        // A member of the wrong type makes the JSON library throw; the call must still settle.
        { { "plugin:menu|new", { { "kind", "MenuItem" }, { "options", { { "text", nullptr } } } } },
            { { "err", "[json.exception.type_error.302] type must be string, but is null" } } },
        { { "plugin:menu|items", { { "rid", 3 }, { "kind", "Submenu" } } },
            ok({ { 1, "open", "MenuItem" } }) },
    };
    auto report = run_cases(cases, "framework-test-menu-" + std::to_string(getpid()));
    ASSERT_EQ(report.size(), cases.size());
    EXPECT_GT(report[15]["ok"]["y"].get<int>(), 0);
}

// Every framework command that the built-in access rules grant is answered by its service when a
// page of the application's own origin calls it: a command whose name in the table of framework
// commands differs from its service's is granted under a name that answers "not found". The tray
// service alone is not installed. Each call names a window that does not exist, so that none
// acts on the test's window; an argument error shows as well as an answer that the service is
// there.
TEST(CoreServices, EveryGrantedCommandIsAnsweredButTheTrays)
{
    config::AccessRules built_in = config::build_access_rules();
    std::vector<std::string> granted;
    for (const auto& [key, entries] : built_in.allow_list)
        if (key.starts_with("plugin:"))
            granted.push_back(key);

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
    script.replace(script.find("COMMANDS"), 8, json(granted).dump());
    auto report = run_page(script, {}, "framework-test-granted", {}, [&](config::AppContext& context) {
        // The built-in grant, and beside it the test's own command that carries the answers back.
        built_in.allow_list.emplace("report", context.access_rules.allow_list.at("report"));
        context.access_rules = std::move(built_in);
    });

    ASSERT_EQ(report.size(), granted.size()) << report.dump();
    for (const auto& key : granted) {
        SCOPED_TRACE(key);
        const json& answer = report[key];
        EXPECT_NE(answer, json({ { "err", "Command " + key + " not allowed by ACL" } }));
        bool not_found = answer == json({ { "err", "Command " + key + " not found" } });
        EXPECT_EQ(not_found, key.starts_with("plugin:tray|")) << answer.dump();
    }
}

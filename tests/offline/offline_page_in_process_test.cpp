// The offline page in the real web engine, with the application inside the test's own process so
// that the test can read the page itself: the page cannot report to the stand-in, for its
// document has no address of its own. One application per process, so each test is a ctest
// entry of its own.

#include "config/builtin_assets.h"
#include "platform/url/url.h"
#include "src/offline/offline_page.h"
#include "src/shell/context_thread.h"
#include "src/shell/shell_application.h"
#include "tests/support/e2e_world.h"
#include "tests/support/page_value.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <webkit2/webkit2.h>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// "کدِ خطا · error "
const std::string status_prefix = "\u06a9\u062f\u0650 \u062e\u0637\u0627 \u00b7 error ";

// A loopback socket bound to a free port. Listening, it takes connections and never answers
// them, so a load to it stays in flight; closed at once, it leaves a port where nothing listens.
class LoopbackPort {
public:
    enum class Mode { Closed, Silent };

    explicit LoopbackPort(Mode mode)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0
            || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        if (mode == Mode::Closed) {
            close(m_socket);
            m_socket = -1;
            return;
        }
        listen(m_socket, 8);
        m_acceptor = std::thread([this] {
            for (int connection; (connection = accept(m_socket, nullptr, nullptr)) >= 0;) {
                m_held.push_back(connection);
                ++m_connections;
            }
        });
    }
    ~LoopbackPort()
    {
        if (m_socket >= 0)
            shutdown(m_socket, SHUT_RDWR);
        if (m_acceptor.joinable())
            m_acceptor.join();
        if (m_socket >= 0)
            close(m_socket);
        for (int connection : m_held)
            close(connection);
    }

    int port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::vector<int> m_held;
    std::atomic<int> m_connections = 0;
};

// The environment of a shell run, for this process: the settings unit of the test variant reads
// it on first use.
void adopt_environment(const E2eWorld& world)
{
    for (const auto& [name, value] : world.environment())
        setenv(name.c_str(), value.c_str(), 1);
}

// What the offline page shows, read from the document the engine built.
const std::string page_snapshot = R"JS((() => {
  const text = (selector) => document.querySelector(selector)?.textContent ?? null;
  return {
    href: location.href, lang: document.documentElement.lang, dir: document.documentElement.dir,
    title: document.title, heading: text('main > h1'),
    heading_elements: document.querySelector('main > h1')?.childElementCount ?? null,
    antenna: text('main > div'),
    notices: [...document.querySelectorAll('main > p')].map((p) => [p.className, p.textContent]),
    button: text('main > button#r'), status: text('main > small'),
    scripts: document.scripts.length, retry: typeof U === 'string' ? U : null,
    background: getComputedStyle(document.body).backgroundColor,
    stray: window.__kvStray ?? null, started: performance.timeOrigin,
  };
})())JS";

bool is_drawn(const json& page)
{
    return page.value("href", "") == "about:blank" && page["heading"].is_string();
}

// An application of the shell's own context with one window "main" at `first` and the offline
// page attached to it; `also` may then attach more to the window.
std::expected<framework::Application, std::string> application_with_offline_page(E2eWorld& world,
    framework::WindowLocation first, std::string title, std::string retry_address,
    std::function<void(framework::Window&)> also = {})
{
    framework::AppBuilder builder;
    builder.invoke_handler([](framework::CommandCall&) { return false; });
    builder.setup([=](framework::AppHandle app) mutable -> std::expected<void, std::string> {
        framework::WindowOptions options;
        options.label = "main";
        options.location = first;
        auto window = app.create_window(std::move(options));
        if (!window)
            return std::unexpected(window.error());
        shell::install_offline_page(*window, std::move(title), std::move(retry_address));
        if (also)
            also(*window);
        return {};
    });
    builder.extra_ca_file(world.standin().ca_file().string());
    return builder.build(shell::build_app_context_on_own_thread(config::builtin_assets()));
}

// Runs the application's loop while `drive` runs on a thread of its own with the window "main"
// once the setup step has made it, then ends the loop.
void run_while(framework::Application& application, const std::function<void(framework::Window)>& drive)
{
    framework::AppHandle app = application.handle();
    std::thread driver([&] {
        for (int wait = 0; wait < 600; ++wait) {
            if (auto window = app.window("main")) {
                drive(*window);
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        app.exit(0);
    });
    auto code = application.run();
    driver.join();
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 0);
}

TEST(OfflinePageInProcess, TheMainWindowShowsItForAPanelPortWhereNothingListensAndRetries)
{
    E2eWorld world;
    adopt_environment(world);
    LoopbackPort closed(LoopbackPort::Mode::Closed);
    const std::string panel_address = "https://" + std::string(E2eWorld::panel_host) + ":"
        + std::to_string(closed.port()) + "/app/worldloom?standalone=1&sv=1.1.0.17";
    auto application = shell::build_shell_application("Worldloom", panel_address);
    ASSERT_TRUE(application) << application.error();

    std::optional<json> drawn, drawn_again;
    std::optional<bool> visible;
    run_while(*application, [&](framework::Window window) {
        drawn = wait_for_page_value(window, page_snapshot, is_drawn, 60s);
        visible = window.is_visible().value_or(true);
        // The timer goes back to the panel address, which fails again and draws a new document.
        if (drawn && page_value(window, "window.__kvStray = 'first document'"))
            drawn_again = wait_for_page_value(
                window, page_snapshot,
                [](const json& page) { return is_drawn(page) && page["stray"].is_null(); }, 40s);
    });

    ASSERT_TRUE(drawn);
    const json& page = *drawn;
    EXPECT_EQ(page["lang"], "fa");
    EXPECT_EQ(page["dir"], "rtl");
    EXPECT_EQ(page["title"], "Worldloom");
    EXPECT_EQ(page["heading"], "Worldloom");
    EXPECT_EQ(page["antenna"], "\U0001F4E1");
    EXPECT_EQ(page["notices"],
        json::parse(
            R"([["", "به کارسازِ کاول دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان دوباره می‌کوشیم."],
                        ["en", "The Kavel server cannot be reached. Check the internet connection — we retry every 10 seconds."]])"));
    EXPECT_EQ(page["button"], "\u062f\u0648\u0628\u0627\u0631\u0647 \u0628\u06a9\u0648\u0634 \u00b7 Retry");
    // Nothing listens: the connection is refused.
    EXPECT_EQ(page["status"], status_prefix + "12");
    EXPECT_EQ(page["retry"], panel_address);
    EXPECT_EQ(page["scripts"], 1);
    EXPECT_EQ(page["background"], "rgb(11, 18, 32)");
    // The gate decides when the window shows, not the offline page.
    EXPECT_EQ(visible, false);

    ASSERT_TRUE(drawn_again) << "the page did not retry and draw itself again";
    EXPECT_EQ((*drawn_again)["status"], status_prefix + "12");
    // The retry waits its 10 seconds: the second document began no sooner than that after the first.
    EXPECT_GE((*drawn_again)["started"].get<double>() - page["started"].get<double>(), 9900.0);
}

// The antenna as the engine draws it, in the page's own font: the number of pixels of a clear
// colour. A missing glyph is drawn as a box in the text's colour, and a black text colour keeps
// every pixel of such a box grey.
const std::string antenna_colour_pixels = R"JS((() => {
  const glyph = document.querySelector('main > div');
  const style = getComputedStyle(glyph);
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 96;
  const context = canvas.getContext('2d');
  context.font = style.fontSize + ' ' + style.fontFamily;
  context.textBaseline = 'top';
  context.fillStyle = '#000';
  context.fillText(glyph.textContent, 8, 8);
  const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
  let coloured = 0;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i + 3] > 128 && Math.max(data[i], data[i + 1], data[i + 2]) - Math.min(data[i], data[i + 1], data[i + 2]) > 48)
      ++coloured;
  }
  return coloured;
})())JS";

TEST(OfflinePageInProcess, TheAntennaIsDrawnAsAColourGlyph)
{
    E2eWorld world;
    adopt_environment(world);
    LoopbackPort closed(LoopbackPort::Mode::Closed);
    const std::string panel_address = "https://" + std::string(E2eWorld::panel_host) + ":"
        + std::to_string(closed.port()) + "/app/worldloom";
    auto application = shell::build_shell_application("Worldloom", panel_address);
    ASSERT_TRUE(application) << application.error();

    std::optional<json> pixels;
    run_while(*application, [&](framework::Window window) {
        if (wait_for_page_value(window, page_snapshot, is_drawn, 60s))
            pixels = page_value(window, antenna_colour_pixels);
    });
    ASSERT_TRUE(pixels && pixels->is_number()) << (pixels ? pixels->dump() : "no page");
    // A 44-pixel colour glyph has hundreds of them.
    EXPECT_GT(pixels->get<int>(), 100);
}

TEST(OfflinePageInProcess, AHostileTitleAndAddressStayTextAndTheButtonGoesToTheAddress)
{
    E2eWorld world;
    adopt_environment(world);
    LoopbackPort closed(LoopbackPort::Mode::Closed);
    const std::string first_address = world.origin() + "/app/first";
    const std::string title
        = "Kavel </title><script>window.__kvStray='title'</script> & \"quoted\" &amp; <b>bold</b>";
    const std::string retry_address = world.origin()
        + "/app/probe?x=</script><script>window.__kvStray='address'</script>&q=\"'\\&amp;=1&line=\u2028";
    auto application = application_with_offline_page(
        world, framework::WindowLocation::external(first_address), title, retry_address);
    ASSERT_TRUE(application) << application.error();

    std::optional<json> drawn, retried, history, back;
    run_while(*application, [&](framework::Window window) {
        if (!world.wait_for("loaded", "", 60s))
            return;
        // A page that was shown, then a navigation that fails.
        (void)window.navigate("https://localhost:" + std::to_string(closed.port()) + "/");
        drawn = wait_for_page_value(window, page_snapshot, is_drawn, 60s);
        if (!drawn)
            return;
        // With the timer stopped, only the button can navigate.
        page_value(window,
            "for (let id = 1; id < 10000; ++id) clearInterval(id); document.getElementById('r').click(); "
            "true");
        retried = world.wait_for_report([](const json& report) {
            return report.value("kind", "") == "globals" && report.value("page", "") == "probe";
        });
        history = wait_for_page_value(
            window, "({ href: location.href, length: history.length })",
            [](const json& value) { return value.value("href", "").find("/app/probe") != std::string::npos; },
            30s);
        if (!history)
            return;
        page_value(window, "history.back(); true");
        back = wait_for_page_value(
            window, "location.href", [&](const json& href) { return href != (*history)["href"]; }, 30s);
    });

    ASSERT_TRUE(drawn);
    EXPECT_EQ((*drawn)["title"], title);
    EXPECT_EQ((*drawn)["heading"], title);
    EXPECT_EQ((*drawn)["heading_elements"], 0);
    EXPECT_EQ((*drawn)["scripts"], 1);
    EXPECT_EQ((*drawn)["stray"], nullptr);
    EXPECT_EQ((*drawn)["retry"], retry_address);
    EXPECT_EQ((*drawn)["status"], status_prefix + "12");

    ASSERT_TRUE(retried) << "the button did not navigate";
    // The address reaches the engine unchanged: what the page sees is its standard parse.
    auto expected = platform::parse_url(retry_address);
    ASSERT_TRUE(expected);
    EXPECT_EQ((*retried)["href"], expected->href());

    // The offline page left no entry of its own: the history holds the first page and the
    // retried one, and going back reaches the first page.
    ASSERT_TRUE(history);
    EXPECT_EQ((*history)["length"], 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, first_address);
}

TEST(OfflinePageInProcess, ACancelledNavigationLeavesTheDocumentInPlace)
{
    E2eWorld world;
    adopt_environment(world);
    LoopbackPort silent(LoopbackPort::Mode::Silent);
    const std::string first_address = world.origin() + "/app/first";
    // Under the panel's own host, so that the load stays in the page's web process: a stop
    // that comes while the engine starts a process for another site can be lost with the load
    // going on, on a busy machine.
    const std::string silent_address
        = "https://" + std::string(E2eWorld::panel_host) + ":" + std::to_string(silent.port()) + "/";
    std::vector<int> statuses;
    std::mutex statuses_mutex;
    auto application
        = application_with_offline_page(world, framework::WindowLocation::external(first_address),
            "Worldloom", world.builtin_panel_address(), [&](framework::Window& window) {
                (void)window.on_load_failed([&](const framework::LoadFailure& failure) {
                    std::lock_guard lock(statuses_mutex);
                    statuses.push_back(static_cast<int>(failure.web_error_status));
                    return framework::LoadFailureAction::Default;
                });
            });
    ASSERT_TRUE(application) << application.error();

    const std::string probe_address = world.origin() + "/app/probe";
    auto failure_count = [&] {
        std::lock_guard lock(statuses_mutex);
        return statuses.size();
    };
    auto wait_until = [](const std::function<bool()>& done) {
        for (int wait = 0; !done() && wait < 300; ++wait)
            std::this_thread::sleep_for(100ms);
        return done();
    };
    // The address the view is loading, read on the main thread; empty when it loads nothing.
    auto address_loading = [](framework::Window& window) {
        auto answer = std::make_shared<std::promise<std::string>>();
        auto future = answer->get_future();
        if (!window.with_webview([answer](WebKitWebView* view) {
                const char* uri = webkit_web_view_get_uri(view);
                answer->set_value(webkit_web_view_is_loading(view) && uri ? uri : "");
            }))
            return std::string();
        try {
            return future.wait_for(5s) == std::future_status::ready ? future.get() : std::string();
        } catch (const std::future_error&) { // the window closed before the hook ran
            return std::string();
        }
    };
    std::optional<json> stopped_at, reached;
    run_while(*application, [&](framework::Window window) {
        if (!world.wait_for("loaded", "", 60s))
            return;
        // A load still waiting for its answer, stopped as the user stops it.
        (void)window.navigate(silent_address);
        if (!wait_until([&] { return silent.connections() >= 1; }))
            return;
        // The engine may connect ahead of the load it will make (a preconnect), so the stop is
        // pressed once the view loads the address; should a press on a busy machine still come
        // too early, the user's next press of the button stops it.
        bool stopped = false;
        for (int press = 0; !stopped && press < 30; ++press) {
            for (int wait = 0; address_loading(window) != silent_address && wait < 50; ++wait)
                std::this_thread::sleep_for(100ms);
            (void)window.with_webview([](WebKitWebView* view) { webkit_web_view_stop_loading(view); });
            for (int wait = 0; !(stopped = failure_count() >= 1) && wait < 10; ++wait)
                std::this_thread::sleep_for(100ms);
        }
        if (!stopped)
            return;
        stopped_at = page_value(window, "location.href");
        // A load still waiting, replaced by another navigation. The silent port has had
        // connections already, so the view itself tells when this load is under way.
        (void)window.navigate(silent_address);
        if (!wait_until([&] { return address_loading(window) == silent_address; }))
            return;
        (void)window.navigate(probe_address);
        reached = world.wait_for_report([](const json& report) {
            return report.value("kind", "") == "loaded" && report.value("page", "") == "probe";
        });
    });

    std::lock_guard lock(statuses_mutex);
    ASSERT_FALSE(statuses.empty()) << "the stopped load did not fail";
    EXPECT_EQ(statuses[0], 14);
    // Nothing was drawn: the page shown before the stopped load is still there.
    EXPECT_EQ(stopped_at, json(first_address));
    // The replaced load ends without a failure of its own, or as cancelled; either way the
    // navigation that replaced it arrives.
    for (std::size_t i = 1; i < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], 14);
    ASSERT_TRUE(reached) << "the navigation that replaced the waiting load did not arrive";
    EXPECT_EQ((*reached)["href"], probe_address);
}

} // namespace

#include "framework/command_args.h"
#include "local_https.h"
#include "test_app.h"

#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace framework_test;

namespace {

struct Reports {
    std::vector<nlohmann::json> items;
};

TEST(Explore, Origins)
{
    auto certificate = make_test_certificate(scratch_folder());
    LocalHttps other(certificate,
        {
            { "/frame.html", page_with_script(R"(
            window.__HOST__.core.invoke('whoami').then(v => parent.postMessage({frame:'cross', ok:v}, '*'),
                                                        e => parent.postMessage({frame:'cross', err:e}, '*'));)") },
        });
    std::string top_script = R"(
        const results = {};
        window.addEventListener('message', (e) => { results[e.data.frame] = e.data; maybeDone(); });
        function maybeDone() { if (Object.keys(results).length >= 5) window.__HOST__.core.invoke('report', results); }
        window.__HOST__.core.invoke('whoami').then(v => { results.top = {ok: v}; maybeDone(); }, e => { results.top = {err: e}; maybeDone(); });
        const blank = document.createElement('iframe');
        document.body.appendChild(blank);
        const bw = blank.contentWindow;
        results.blankHasHost = !!bw.__HOST__;
        if (bw.__HOST__) bw.__HOST__.core.invoke('whoami').then(v => { results.blank = {ok:v}; maybeDone(); }, e => { results.blank = {err:e}; maybeDone(); });
        else { results.blank = {missing: true}; }
    )";
    std::string frame_script
        = "window.__HOST__ ? window.__HOST__.core.invoke('whoami').then(v => parent.postMessage({frame:'F', "
          "ok:v}, '*'), e => parent.postMessage({frame:'F', err:e}, '*')) : parent.postMessage({frame:'F', "
          "missing:true}, '*');";
    auto script_for = [&](std::string name) {
        std::string s = frame_script;
        s.replace(s.find("'F'"), 3, "'" + name + "'");
        s.replace(s.find("'F'"), 3, "'" + name + "'");
        s.replace(s.find("'F'"), 3, "'" + name + "'");
        return s;
    };
    std::string body = "<iframe src=\"" + other.origin() + "/frame.html\"></iframe>"
        + "<iframe sandbox=\"allow-scripts\" srcdoc=\"<script>" + script_for("sandbox")
        + "</script>\"></iframe>" + "<iframe src=\"data:text/html,<script>" + script_for("data")
        + "</script>\"></iframe>";
    LocalHttps top(certificate, { { "/top.html", page_with_script(top_script, body) } });

    nlohmann::json report;
    auto outcome = run_test_app(
        make_test_context({}),
        [&](framework::CommandCall& call) {
            if (call.name == "whoami") {
                call.reply.resolve(call.origin);
                return true;
            }
            if (call.name == "report") {
                report = std::get<nlohmann::json>(call.body);
                call.app.exit(0);
                call.reply.resolve(nullptr);
                return true;
            }
            return false;
        },
        [&](framework::AppHandle app) -> std::expected<void, std::string> {
            framework::WindowOptions options;
            options.label = "main";
            options.location = framework::WindowLocation::external(top.origin() + "/top.html");
            auto window = app.create_window(options);
            if (!window)
                return std::unexpected(window.error());
            return {};
        },
        { .extra_ca_file = certificate.certificate.string(), .guard = std::chrono::seconds(20) });
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, 0);
    std::printf("REPORT %s\n", report.dump(2).c_str());
}

} // namespace

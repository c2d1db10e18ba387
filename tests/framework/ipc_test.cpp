// Page calls through the real web view: the round trip, the texts the framework answers, the
// origins the engine reports for frames of every kind, and calls without the run's key.

#include "framework/command_args.h"
#include "framework/detail/app_shared.h"
#include "framework/detail/ipc/dropped_call_log.h"
#include "framework/detail/ipc/parked_requests.h"
#include "local_https.h"
#include "test_app.h"

#include <chrono>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace framework_test;
using nlohmann::json;

namespace {

// Runs the calls of `calls` one after the other from a page of the local origin in the window
// `main`, and answers with what each call gave: {"ok": value} or {"err": text}.
const char* sequential_calls_script = R"(
    (async () => {
        const outcomes = [];
        for (const [command, args] of CALLS) {
            const body = args && args.bytes ? new Uint8Array(args.bytes) : args;
            try { outcomes.push({ ok: await window.__HOST__.core.invoke(command, body) }); }
            catch (error) { outcomes.push({ err: error }); }
        }
        await window.__HOST__.core.invoke('report', outcomes);
    })();
)";

// Each test that uses this helper passes its own `report` by reference and reads it after the run.
// True means the call was taken here. False leaves it to the framework, which is how the granted
// command "declined" comes back to the page as "Command declined not found".
bool answer_test_command(framework::CommandCall& call, json& report)
{
    // This call ends the run. The body is copied into the test's variable before the reply and the
    // exit, so it outlives the call. The body is dereferenced without a check, so a page must send
    // its report as JSON, never as bytes.
    if (call.name == "report") {
        report = *call.body.json();
        call.reply.resolve(nullptr);
        call.app.exit(0);
        return true;
    }
    // The value has been parsed from the page's text and is written out again for the answer, so a
    // text that comes back equal has survived both directions.
    if (call.name == "echo") {
        call.reply.resolve(*call.body.json());
        return true;
    }
    if (call.name == "fail") {
        call.reply.reject("boom");
        return true;
    }
    // Both kinds of body are taken: with a JSON body the pointer is null, the loop runs over an
    // empty list and the sum is 0. The page's 1, 2 and 255 must give 258, which holds only if the
    // bytes are read as unsigned; a signed 255 would be -1 and the sum 2.
    if (call.name == "bytes") {
        const auto* bytes = call.body.bytes();
        int sum = 0;
        for (auto byte : bytes ? *bytes : framework::Bytes {})
            sum += byte;
        // Reading a named argument from a bytes body is expected to fail, and the error text goes
        // back to the page so that its exact wording can be compared there.
        auto read = framework::read_optional_string(call, "text");
        call.reply.resolve(
            { { "bytes", bytes != nullptr }, { "sum", sum }, { "read", read ? "" : read.error() } });
        return true;
    }
    if (call.name == "origin") {
        call.reply.resolve(call.origin);
        return true;
    }
    // A call may have no window to go with its web view, so the lookup is tested before its label
    // is taken, and an empty label stands for none.
    if (call.name == "webview") {
        call.reply.resolve({ { "label", call.webview.label }, { "url", call.webview.url },
            { "window", calling_window(call) ? calling_window(call)->label() : "" } });
        return true;
    }
    // The reply is moved out of the call because the task may run after this handler has returned.
    // The shared pointer gives the lambda ownership of it while keeping the lambda copyable.
    if (call.name == "later") {
        auto reply = std::make_shared<framework::Reply>(std::move(call.reply));
        call.app.runtime().spawn([reply] { reply->resolve("from a worker"); });
        return true;
    }
    // A reply can be settled once. The first resolve reports true and its value reaches the page;
    // the second reports false and changes nothing, so the page sees "first".
    if (call.name == "twice") {
        bool first = call.reply.resolve("first");
        bool second = call.reply.resolve("second");
        EXPECT_TRUE(first);
        EXPECT_FALSE(second);
        return true;
    }
    // The name itself is the answer, so a name such as "odd/name?x=1#frag %" shows whether slash,
    // question mark, hash, space and percent sign all arrive as the page wrote them.
    if (call.name.starts_with("odd")) {
        call.reply.resolve(call.name);
        return true;
    }
    return false;
}

// Arrays inside one another, `depth` of them.
json nested_json(int depth)
{
    // The innermost value is the number 0, which adds no level: a depth of 2 gives [[0]]. The case
    // below sends 129 levels as the whole body, one more than the 128 the body parser accepts.
    json value = 0;
    for (int i = 0; i < depth; ++i)
        value = json::array({ std::move(value) });
    return value;
}

// The rows travel to the page as one list, are called strictly in order, and come back as one list
// of outcomes, so the answer at index i belongs to row i.
TEST(PageCalls, RoundTripFromTheLocalOrigin)
{
    // nlohmann's braces make an object of a list whose entries are all pairs starting with a
    // string, and an array of other lists. So { "echo", ... } becomes the array [command, args]
    // that the page takes apart, while { { "err", "boom" } } becomes the object {"err": "boom"}.
    struct {
        json call;
        json outcome;
    } cases[] = {
        { { "echo", { { "a", 1 }, { "s", "x" } } }, { { "ok", { { "a", 1 }, { "s", "x" } } } } },
        { { "echo", { { "s", "گیتی \u2028 \" \\ </script>" } } },
            { { "ok", { { "s", "گیتی \u2028 \" \\ </script>" } } } } },
        // Large enough to be read in several blocks.
        { { "echo", { { "s", std::string(3 << 20, 'x') + "\u00e9" } } },
            { { "ok", { { "s", std::string(3 << 20, 'x') + "\u00e9" } } } } },
        { { "fail", json::object() }, { { "err", "boom" } } },
        { { "bytes", { { "bytes", { 1, 2, 255 } } } },
            { { "ok",
                { { "bytes", true }, { "sum", 258 },
                    { "read",
                        "invalid args `text` for command `bytes`: command bytes expected a value for key "
                        "text "
                        "but the IPC call used a bytes payload" } } } } },
        { { "origin", json::object() }, { { "ok", "app://localhost" } } },
        { { "webview", json::object() },
            { { "ok",
                { { "label", "main" }, { "url", "app://localhost/index.html" }, { "window", "main" } } } } },
        { { "later", json::object() }, { { "ok", "from a worker" } } },
        { { "twice", json::object() }, { { "ok", "first" } } },
        { { "odd/name?x=1#frag %", json::object() }, { { "ok", "odd/name?x=1#frag %" } } },
        { { "declined", json::object() }, { { "err", "Command declined not found" } } },
        { { "not_granted", json::object() }, { { "err", "Command not_granted not allowed by ACL" } } },
        { { "Echo", json::object() }, { { "err", "Command Echo not allowed by ACL" } } },
        // The refusal names the command as the page sent it, an escaped NUL included.
        { { std::string("plugin:event|emit\0x", 19), json::object() },
            { { "err", std::string("Command plugin:event|emit\0x not allowed by ACL", 46) } } },
        { { "echo", nested_json(129) }, { { "err", "invalid JSON in the call's body" } } },
        { { "plugin:app|version", json::object() }, { { "ok", "2.3.4" } } },
        { { "plugin:app|name", json::object() }, { { "ok", "Framework-test" } } },
        { { "plugin:app|identifier", json::object() }, { { "ok", "org.example.framework-test" } } },
        { { "plugin:app|framework_version", json::object() }, { { "ok", "1.0.0" } } },
        { { "plugin:app|supports_multiple_windows", json::object() }, { { "ok", true } } },
        { { "plugin:path|join", { { "paths", { "/a", "b/../c" } } } }, { { "ok", "/a/c" } } },
        { { "plugin:path|join", { { "paths", "/a" } } },
            { { "err",
                "invalid args `paths` for command `plugin:path|join`: invalid type: string \"/a\", expected "
                "a "
                "sequence" } } },
        { { "plugin:tray|new", json::object() }, { { "err", "Command plugin:tray|new not found" } } },
        { { "plugin:event|listen", json::object() },
            { { "err",
                "invalid args `event` for command `plugin:event|listen`: command plugin:event|listen missing "
                "required key event" } } },
    };
    json calls = json::array();
    for (const auto& c : cases)
        calls.push_back(c.call);
    // "</" is written "<\/" so that no argument ends the script element early.
    std::string literal = calls.dump();
    // The script reads "\/" as a plain "/", so the argument "</script>" still arrives unchanged.
    // The replacement holds no "</" itself, so the search can go on from the same position and
    // comes to an end.
    for (auto at = literal.find("</"); at != std::string::npos; at = literal.find("</", at))
        literal.replace(at, 2, "<\\/");
    // The template is copied into a string, and the first "CALLS" in it, five letters long, gives
    // way to the list. The word must not appear earlier in the template, or that place would be
    // replaced instead.
    std::string script = sequential_calls_script;
    script.replace(script.find("CALLS"), 5, literal);

    // "not_granted" and "Echo" are left out on purpose of their rows: they must be refused before
    // the handler sees them, the second because names are matched by case. "declined" is granted,
    // so it gets as far as the handler, which turns it down.
    Grants grants { .commands = { "report", "echo", "fail", "bytes", "origin", "webview", "later", "twice",
                        "odd/name?x=1#frag %", "declined" } };
    json report;
    auto outcome = run_test_app(
        make_test_context({ { "/index.html", page_with_script(script) } }, grants),
        [&](framework::CommandCall& call) { return answer_test_command(call, report); },
        open_main(framework::WindowLocation::app("index.html")));
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(report.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The trace is cut to 200 characters because one row carries a string of more than three
        // million.
        SCOPED_TRACE(cases[i].call.dump().substr(0, 200));
        EXPECT_EQ(report[i], cases[i].outcome);
    }
}

// A frame of any origin asks for its origin and tells the top page, which collects every answer.
std::string frame_script(const std::string& name)
{
    // The name is pasted between single quotes, so it must hold none. The target '*' lets the
    // message through whatever the parent's origin is. A frame that has no host API says so
    // instead of staying silent, since the top page waits for an answer from every frame.
    return "const post = (v) => parent.postMessage(Object.assign({ frame: '" + name
        + "' }, v), '*');"
          "if (!window.__HOST__) post({ missing: true });"
          "else window.__HOST__.core.invoke('origin').then((ok) => post({ ok }), (err) => post({ err }));";
}

// Six documents ask for their origin: the top page, a blank frame, two frames from other servers,
// a sandboxed frame and a data: frame. The same command is granted or refused by the origin of the
// asking document, not by that of the page around it.
TEST(PageCalls, EachFrameIsJudgedByItsOwnOrigin)
{
    // One certificate serves the three local servers, and its trust file is handed to the run
    // below, so that the engine accepts their https pages.
    auto certificate = make_test_certificate(scratch_folder());
    // The servers are made before the markup because their origins are written into it, and as
    // locals they stay up until the run is over.
    LocalHttps granted_frame(certificate, { { "/frame.html", page_with_script(frame_script("cross")) } });
    LocalHttps foreign_frame(certificate, { { "/frame.html", page_with_script(frame_script("foreign")) } });
    // Attribute values below are written with single quotes, so the scripts use none of their own.
    auto quoted = [](std::string script) {
        // A name written 'data' becomes "data", and the attribute around the script no longer ends
        // at its first quote. This works as long as the script has no double quotes of its own
        // that the new ones could clash with.
        for (auto& c : script)
            if (c == '\'')
                c = '"';
        return script;
    };
    // The sandbox attribute lets scripts run but leaves out allow-same-origin, which gives that
    // frame an opaque origin. A document loaded from a data: address gets one too.
    std::string body = "<iframe src='" + granted_frame.origin() + "/frame.html'></iframe>" + "<iframe src='"
        + foreign_frame.origin() + "/frame.html'></iframe>"
        + "<iframe sandbox='allow-scripts' srcdoc='<script>" + quoted(frame_script("sandboxed"))
        + "</script>'></iframe>" + "<iframe src='data:text/html,<script>" + quoted(frame_script("data"))
        + "</script>'></iframe>";
    // Results are kept by frame name and reported when six names are present, so the number must
    // follow the rows checked below. Answers that come by message carry a "frame" member; those of
    // the top page and the blank frame are stored directly and have none, hence the two shapes of
    // expected value.
    std::string top_script = R"(
        const results = {};
        const done = () => { if (Object.keys(results).length === 6) window.__HOST__.core.invoke('report', results); };
        window.addEventListener('message', (e) => { results[e.data.frame] = e.data; done(); });
        window.__HOST__.core.invoke('origin').then((ok) => { results.top = { ok }; done(); });
        const blank = document.createElement('iframe');
        document.body.appendChild(blank);
        const host = blank.contentWindow.__HOST__;
        if (!host) { results.blank = { missing: true }; done(); }
        else host.core.invoke('origin').then((ok) => { results.blank = { ok }; done(); },
                                             (err) => { results.blank = { err }; done(); });
    )";
    LocalHttps top(certificate, { { "/top.html", page_with_script(top_script, body) } });

    // The foreign server is left out of the origins although it shares the certificate, so a
    // trusted connection alone must not be enough to make a call.
    Grants grants { .commands = { "report", "origin" },
        .remote_origins = { top.origin(), granted_frame.origin() } };
    json report;
    auto outcome = run_test_app(make_test_context({}, grants),
        [&](framework::CommandCall& call) { return answer_test_command(call, report); },
        open_main(framework::WindowLocation::external(top.origin() + "/top.html")),
        { .extra_ca_file = certificate.trust.string() });
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);

    const std::string refused = "Command origin not allowed by ACL";
    struct {
        const char* frame;
        json expected;
    } cases[] = {
        { "top", { { "ok", top.origin() } } },
        // An about:blank frame inherits the origin of the document that made it.
        { "blank", { { "ok", top.origin() } } },
        { "cross", { { "frame", "cross" }, { "ok", granted_frame.origin() } } },
        { "foreign", { { "frame", "foreign" }, { "err", refused } } },
        // Opaque origins arrive as "null", which no rule grants.
        { "sandboxed", { { "frame", "sandboxed" }, { "err", refused } } },
        { "data", { { "frame", "data" }, { "err", refused } } },
    };
    // A frame that is absent from the report reads as null through this lookup, which differs from
    // each expected value and so fails the row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(report[c.frame], c.expected);
    }
}

// Standard error, redirected into a file for the life of the object.
class CapturedStderr {
public:
    // The redirection is made on the file descriptor, so it catches what any code in the process
    // writes to standard error, not just this program's own streams. The process id in the name
    // keeps test processes running side by side out of each other's file.
    CapturedStderr()
        : m_path(scratch_folder() / ("stderr-" + std::to_string(getpid()) + ".txt"))
    {
        // Text still buffered from before belongs to the old target, so it is flushed while the
        // descriptor still points there.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        FILE* file = std::fopen(m_path.c_str(), "w");
        // After dup2 the standard error descriptor refers to the open file by itself, so closing
        // the stream gives up just the extra descriptor.
        dup2(fileno(file), STDERR_FILENO);
        std::fclose(file);
    }
    ~CapturedStderr()
    {
        // The flush must come before the descriptor is put back, or buffered text would land in
        // the original standard error instead of the file.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    // Counts lines, not occurrences: a line that holds the text twice adds one. The file is opened
    // afresh and read from its start on each call, so this can be asked again and again while the
    // run is still writing.
    int lines_containing(const std::string& text) const
    {
        std::fflush(stderr);
        std::ifstream in(m_path);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.find(text) != std::string::npos;
        return count;
    }

private:
    std::filesystem::path m_path;
    // A duplicate of the original standard error, owned by this object and closed in the
    // destructor.
    int m_saved = -1;
};

// The page sends two requests by hand, one with a wrong key and one with none, and then a proper
// call. The proper one is answered and leads to the report; after that a timer waits for both
// drops to show in the log and asks the page what has settled since.
TEST(PageCalls, CallsWithoutTheKeyAreDroppedUnanswered)
{
    // The key must not be found by the page either: it looks through the values on window for 64
    // hexadecimal digits, skipping properties that throw when read. It also tries to overwrite the
    // host API, where a thrown error counts as a refusal just as a silent one does.
    std::string script = R"(
        const settled = [];
        const bad = (headers) => fetch('ipc://localhost/echo', { method: 'POST', headers, body: '{}' })
            .then(() => settled.push('answered'), () => settled.push('failed'));
        bad({ 'X-Host-Invoke-Key': '0'.repeat(64), 'Content-Type': 'application/json' });
        bad({ 'Content-Type': 'application/json' });
        window.__settled = settled;

        // A page that wraps fetch after the host API was made never sees what invoke sends.
        const spied = [];
        const original = window.fetch;
        window.fetch = (...args) => { spied.push(args); return original(...args); };
        const keyLike = Object.getOwnPropertyNames(window).filter((name) => {
            try { return /^[0-9a-f]{64}$/.test(String(window[name])); } catch (e) { return false; }
        });
        window.__HOST__.core.invoke('echo', { n: 1 }).then((value) =>
            window.__HOST__.core.invoke('report', { value, spied: spied.length, keyLike,
                                                    hostWritable: (() => { try { window.__HOST__ = 1; } catch (e) {} return window.__HOST__ === 1; })() }));
    )";
    Grants grants { .commands = { "report", "echo", "final" } };
    json report;
    json final_settled;
    int echo_calls = 0;
    CapturedStderr captured;
    auto outcome = run_test_app(make_test_context({ { "/index.html", page_with_script(script) } }, grants),
        [&](framework::CommandCall& call) {
            // The count is taken on the way past, and the call still goes on to the shared helper
            // for its answer. The two dropped requests name this command as well, so a total of
            // one shows that neither of them got here.
            if (call.name == "echo")
                ++echo_calls;
            // This is handled here because the shared helper would exit at once, before the log
            // had been checked and the page asked again.
            if (call.name == "report") {
                report = *call.body.json();
                // The window is copied out of the call, since the timer fires after this handler
                // has returned.
                call.reply.resolve(nullptr);
                // Once both dropped calls have been seen, ask the page once more what settled.
                auto window = *call.webview.window;
                // GLib takes a plain function pointer, so the lambda captures nothing and gets its
                // state through the data pointer. That state points to `captured`, which is
                // declared before the run and so outlives it.
                g_timeout_add(
                    50,
                    [](gpointer data) -> gboolean {
                        auto* state = static_cast<std::pair<framework::Window, CapturedStderr*>*>(data);
                        // With fewer than two lines in the log the timer stays and looks again 50
                        // ms later. Asking the page earlier could find nothing settled merely
                        // because a request had not been handled yet.
                        if (state->second->lines_containing("wrong invoke key") < 2)
                            return G_SOURCE_CONTINUE;
                        (void)state->first.eval(
                            "window.__HOST__.core.invoke('final', { settled: window.__settled })");
                        // The state is freed on the path that also removes the timer, so no later
                        // tick can touch it.
                        delete state;
                        return G_SOURCE_REMOVE;
                    },
                    new std::pair<framework::Window, CapturedStderr*>(window, &captured));
                return true;
            }
            if (call.name == "final") {
                final_settled = (*call.body.json())["settled"];
                call.reply.resolve(nullptr);
                call.app.exit(0);
                return true;
            }
            return answer_test_command(call, report);
        },
        open_main(framework::WindowLocation::app("index.html")), { .guard = std::chrono::seconds(30) });
    int dropped_lines = captured.lines_containing("wrong invoke key");
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    EXPECT_EQ(report["value"], json({ { "n", 1 } }));
    EXPECT_EQ(report["spied"], 0);
    EXPECT_EQ(report["keyLike"], json::array());
    EXPECT_EQ(report["hostWritable"], false);
    // An empty list means that the two requests were neither answered nor failed: to the page they
    // are still pending.
    EXPECT_EQ(final_settled, json::array());
    EXPECT_EQ(echo_calls, 1);
    // Exactly two, so each dropped request is logged, and logged once.
    EXPECT_EQ(dropped_lines, 2);
}

// Only a POST is a call: a request of another method is refused whether it carries the run's key,
// none, or a wrong one, and runs no command. The page is handed the key, as no real page is, so
// that the key cannot be what stops the call. A request that is never settled counts as parked.
TEST(PageCalls, OnlyAPostIsACall)
{
    // A key of null leaves the header out. GET and HEAD go without a body because fetch throws if
    // they have one. Each request races a timer of 3000 ms, and as the rows are sent together,
    // several parked ones would cost about three seconds in all, not three each. Outcomes are
    // named like "GET right".
    std::string script = R"(
        (async () => {
          const key = await window.__HOST__.core.invoke('key');
          const keys = { right: key, none: null, wrong: '0'.repeat(64) };
          const send = (method, which) => {
            const headers = { 'Content-Type': 'application/json' };
            if (keys[which]) headers['X-Host-Invoke-Key'] = keys[which];
            const body = method === 'GET' || method === 'HEAD' ? undefined : '{}';
            const settled = fetch('ipc://localhost/counted', { method, headers, body })
              .then((response) => response.status, () => 'failed');
            const parked = new Promise((done) => setTimeout(() => done('parked'), 3000));
            return Promise.race([settled, parked]);
          };
          const outcomes = {};
          await Promise.all(ROWS.map(async ([method, which]) => { outcomes[method + ' ' + which] = await send(method, which); }));
          await window.__HOST__.core.invoke('report', outcomes);
        })();
    )";
    // A method and key pair may appear once, since the outcomes are stored under it. POST without
    // the right key is not listed: such a request stays unanswered, as the test above shows.
    struct {
        const char* method;
        const char* key;
        json outcome;
    } cases[] = {
        // The call itself, so that the page is known to reach the command.
        { "POST", "right", 200 },
        { "GET", "right", 405 },
        { "GET", "none", 405 },
        { "GET", "wrong", 405 },
        { "HEAD", "right", 405 },
        { "HEAD", "none", 405 },
        { "PUT", "right", 405 },
        { "PUT", "none", 405 },
        { "DELETE", "right", 405 },
        { "PATCH", "right", 405 },
    };
    // On an array, nlohmann's push_back adds the two strings as one inner array, such as
    // ["POST","right"], which the page takes apart again.
    json rows = json::array();
    for (const auto& c : cases)
        rows.push_back({ c.method, c.key });
    script.replace(script.find("ROWS"), 4, rows.dump());

    json report;
    int ran = 0;
    auto outcome = run_test_app(
        make_test_context(
            { { "/index.html", page_with_script(script) } }, { .commands = { "report", "key", "counted" } }),
        [&](framework::CommandCall& call) {
            // The key comes from the app's shared state and exists as a command in this test
            // alone.
            if (call.name == "key") {
                call.reply.resolve(call.app.shared()->invoke_key);
                return true;
            }
            // Counted before the reply, so a request that ran the command and was then answered
            // with a refusal would still show in the total.
            if (call.name == "counted") {
                ++ran;
                call.reply.resolve("ran");
                return true;
            }
            return answer_test_command(call, report);
        },
        open_main(framework::WindowLocation::app("index.html")));
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    for (const auto& c : cases) {
        // The name must be put together just as the page does it, with one space between; under
        // any other name the lookup gives null and the row fails.
        std::string row = std::string(c.method) + " " + c.key;
        SCOPED_TRACE(row);
        EXPECT_EQ(report[row], c.outcome);
    }
    // Ten requests name the command and one may run it, the POST with the right key.
    EXPECT_EQ(ran, 1);
}

TEST(PageCalls, DroppedCallsAreParkedOnlyUpToALimitAndLoggedSparingly)
{
    // Calls are handled in the order they arrive, so once the proper call after each dropped one
    // is answered, the dropped one has been parked.
    std::string script = R"(
        (async () => {
            const settled = [];
            const body = 'x'.repeat(100000);
            for (let i = 0; i < COUNT; ++i) {
                fetch('ipc://localhost/echo', { method: 'POST', body,
                    headers: { 'X-Host-Invoke-Key': '0'.repeat(64), 'Content-Type': 'application/json' } })
                    .then(() => { settled[i] = 'answered'; }, () => { settled[i] = 'failed'; });
                await window.__HOST__.core.invoke('echo', {});
            }
            // An ending still on its way to the page arrives meanwhile.
            await new Promise((resolve) => setTimeout(resolve, 300));
            const outcomes = [];
            for (let i = 0; i < COUNT; ++i)
                outcomes.push(settled[i] ?? 'pending');
            window.__HOST__.core.invoke('report', outcomes);
        })();
    )";
    // The number of drops beyond the limit, and so the number of early requests that must fail.
    // The total follows the framework's own constant: with a limit of N, indexes 0 to 23 fail and
    // the N after them stay pending.
    constexpr std::size_t pushed_out = 24;
    constexpr std::size_t count = framework::detail::max_parked_requests + pushed_out;
    // The script holds the word twice, once in each loop. The first replacement leaves digits
    // behind, so the same search then finds the second.
    script.replace(script.find("COUNT"), 5, std::to_string(count));
    script.replace(script.find("COUNT"), 5, std::to_string(count));

    json report;
    CapturedStderr captured;
    // The clock spans the whole run, since the number of log lines allowed below depends on how
    // long the drops could go on. A steady clock is not moved by changes to the system time.
    auto started = std::chrono::steady_clock::now();
    auto outcome = run_test_app(
        make_test_context(
            { { "/index.html", page_with_script(script) } }, { .commands = { "report", "echo" } }),
        [&](framework::CommandCall& call) { return answer_test_command(call, report); },
        open_main(framework::WindowLocation::app("index.html")));
    auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    int lines = captured.lines_containing("wrong invoke key");
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_EQ(*outcome, 0);
    // Checked before the loop, which reads the report up to `count`.
    ASSERT_EQ(report.size(), count);
    // The earliest are pushed out with a network error; the newest stay parked, unsettled.
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(report[i], std::string(i < pushed_out ? "failed" : "pending"));
    }
    // Every one of the first few drops has its line; after them at most one line a second.
    EXPECT_GE(lines, framework::detail::DroppedCallLog::first_lines);
    // The cast to seconds cuts off the fraction, and the added one makes up for it: a run of 2.9
    // seconds counts as 2 and allows three lines beyond the first ones.
    EXPECT_LE(lines, framework::detail::DroppedCallLog::first_lines + seconds.count() + 1);
}

} // namespace

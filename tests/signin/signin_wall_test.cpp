// The sign-in wall in the main window's pages, in the real engine against the stand-in: the
// curtain, the platform's answer and the two walls, the login form, the hand-over of the
// sign-in to the shell, and the page's own sign-out. Each test is a process of its own.

#include "tests/signin/in_process_shell.h"
#include "tests/support/x_windows.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string mark = "document.documentElement.getAttribute('data-kv-wall')";
// `getItem` gives null for a missing key, so the tests compare with nullptr to show that no token
// is stored.
const std::string stored_token = "localStorage.getItem('kavel.native.token')";

const std::string signin_lead = "برای دیدن و بهکار بردنِ برنامه، نخست باید وارد شوید.";
const std::string offline_lead = "بررسیِ ورود با کارساز ممکن نشد. اتصال را بسنجید و دوباره بکوشید.";
// Expected for the "bare-refusal" login fault; an ordinary wrong password shows "wrong email or
// password" instead.
const std::string refused_text = "ورود انجام نشد. نشانی و گذرواژه را بسنجید.";
const std::string unreached_text = "به کارساز نرسیدیم. اتصال را بسنجید.";

// What a drawn wall shows, read in one go.
const std::string wall_view = R"JS(({
  lang: document.documentElement.lang, dir: document.documentElement.dir, title: document.title,
  heading: document.querySelector('main.c[data-kvw] > h1')?.textContent ?? null,
  lead: document.querySelector('main.c > p')?.textContent ?? null,
  labels: [...document.querySelectorAll('label')].map((l) => [l.htmlFor, l.textContent]),
  inputs: [...document.querySelectorAll('input')].map((i) => [i.id, i.type, i.autocomplete, i.inputMode, i.required]),
  button: (() => { const b = document.querySelector('button'); return b && [b.id, b.type, b.textContent]; })(),
  message: (() => { const m = document.getElementById('m'); return m && [m.getAttribute('role'), m.textContent]; })(),
  form: (() => { const f = document.getElementById('f'); return f && f.getAttribute('autocomplete'); })(),
  style: document.querySelectorAll('style[data-kvw]').length,
}))JS";

// What a document holds of the wall, read in one go; none of it where the wall stands down.
const std::string wall_traces = R"JS(({
  started: window.__KV_GATE_STARTED ?? null,
  watch: window.fetch.__kvSignOut ?? null,
  curtain: [...document.querySelectorAll('style')].some((s) => s.textContent.includes('#0a1018')),
  mark: document.documentElement.getAttribute('data-kv-wall'),
  form: document.getElementById('f') !== null,
}))JS";
const json no_wall_traces { { "started", nullptr }, { "watch", nullptr }, { "curtain", false },
    { "mark", nullptr }, { "form", false } };

// Types into the sign-in form and submits it as the user would.
std::string submit_login(const std::string& user, const std::string& password)
{
    // A comma expression whose value is its last part, the button's disabled state right after the
    // submit. A result of true therefore shows that the submit handler ran and locked the button.
    // `requestSubmit` fires the submit event, which `submit()` would skip, and `dump()` quotes and
    // escapes the typed text as a JavaScript literal.
    return "(document.getElementById('u').value = " + json(user).dump()
        + ", document.getElementById('p').value = " + json(password).dump()
        + ", document.getElementById('f').requestSubmit(), document.getElementById('go').disabled)";
}

class SigninWall : public testing::Test {
protected:
    std::string page(const std::string& name) const { return world.origin() + "/app/" + name; }
    std::size_t asks() { return world.standin().requests_to("/api/entitlements/me").size(); }
    // Waits until the page has asked `count` times in all and returns the last ask.
    standin::ReceivedRequest wait_for_ask(std::size_t count)
    {
        // Running out of time does not end the test here; the loop just stops, and the check below
        // reports the shortage.
        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             asks() < count && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(20ms);
        auto seen = world.standin().requests_to("/api/entitlements/me");
        EXPECT_GE(seen.size(), count);
        // `count` starts at 1, as `seen[count - 1]` is read: `wait_for_ask(2)` returns the request
        // at index 1. After a timeout an empty request comes back, so callers can still compare
        // its headers without reading past the end.
        return seen.size() >= count ? seen[count - 1] : standin::ReceivedRequest {};
    }

    // Declared before `shell`, which is built from it, and so also destroyed after it.
    E2eWorld world;
    InProcessShell shell { world };
};

// Checks the held state first and the released state second, in one document and without a reload.
// The hold has to be lifted within the 12 seconds after which an unanswered ask gives the offline
// wall.
TEST_F(SigninWall, TheCurtainHidesThePageUntilThePlatformAnswers)
{
    world.standin().set_fault("entitlements", "hold");
    shell.answer("kavel_signin_state", json { { "signed_in", true } });
    shell.run(page("curtain"), [&](framework::AppHandle, framework::Window main) {
        // The page's own script runs to its end meanwhile, under the curtain.
        ASSERT_TRUE(world.wait_for("done"));
        // Read in one evaluation, so the four values describe the same moment.
        auto held = page_value(main, R"JS(({
          started: window.__KV_GATE_STARTED,
          body: getComputedStyle(document.body).visibility,
          background: getComputedStyle(document.documentElement).backgroundColor,
          mark: document.documentElement.getAttribute('data-kv-wall'),
        }))JS");
        ASSERT_TRUE(held);
        EXPECT_EQ(*held,
            (json { { "started", true }, { "body", "hidden" }, { "background", "rgb(10, 16, 24)" },
                { "mark", nullptr } }));
        // The window is checked twice: as the framework was asked to show it, and as the X server
        // really has it. Either alone could miss a window that appears by the other route.
        EXPECT_FALSE(main.requested_state().visible);
        for (const auto& window : x_windows_of_process(getpid()))
            EXPECT_FALSE(window.viewable);
        EXPECT_TRUE(shell.calls("kavel_gate_open").empty());

        auto ask = wait_for_ask(1);
        EXPECT_EQ(ask.method, "GET");
        EXPECT_EQ(ask.header("Accept"), "application/json");
        EXPECT_EQ(ask.header("Authorization"), "");

        // The ask is still open, so changing the fault lets this same document through.
        world.standin().set_fault("entitlements", "anyone");
        EXPECT_EQ(
            wait_for_page_to_show(main, "getComputedStyle(document.body).visibility", "visible"), "visible");
        // No style element is left, which shows that the curtain was taken out of the document and
        // not merely overridden.
        EXPECT_EQ(page_value(main, "[document.title, document.querySelectorAll('style').length]"),
            (json { "Kavel", 0 }));
        auto opened = shell.wait_for_call("kavel_gate_open");
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->label, "main");
        EXPECT_TRUE(wait_for_viewable_window(getpid(), 10s));
        EXPECT_TRUE(main.requested_state().visible);

        // The shell holds a shared sign-in already, so the page mints no ticket for it.
        EXPECT_TRUE(shell.wait_for_call("kavel_signin_state"));
        EXPECT_EQ(page_value(main, mark), nullptr);
        // Checked after the page has called `kavel_signin_state`, the step whose answer decides
        // whether a ticket is needed.
        EXPECT_TRUE(world.standin().requests_to("/api/sso/ticket").empty());
        EXPECT_TRUE(shell.calls("kavel_gate_show").empty());
    });
}

// Follows one user through two documents: the wall with a refused and then an accepted login, and
// the reloaded page that passes and shares its sign-in with the shell. The answer to
// `kavel_signin_state` is false here, and that is what makes the page go on to mint a ticket.
TEST_F(SigninWall, ASignedOutSessionSignsInOnTheWallAndHandsTheSigninToTheShell)
{
    world.standin().set_fault("entitlements", "");
    // The spaces around the password are part of it. They show below that the login form trims the
    // user name but sends the password untouched.
    world.standin().signin_state().add_account("reader@kavel.test", " pass word ", "u-reader");
    shell.answer("kavel_signin_mint", true);
    shell.answer("kavel_signin_state", json { { "signed_in", false } });
    shell.answer("kavel_signin_share", true);
    shell.run(page("signin"), [&](framework::AppHandle, framework::Window main) {
        ASSERT_EQ(wait_for_page_to_show(main, mark, "signin"), "signin");
        auto wall = page_value(main, wall_view);
        ASSERT_TRUE(wall);
        // The whole view is compared, so an extra label, input or style element fails as much as a
        // wrong text.
        EXPECT_EQ(*wall,
            (json {
                { "lang", "fa" },
                { "dir", "rtl" },
                { "title", "Worldloom" },
                { "heading", "Worldloom" },
                { "lead", signin_lead },
                { "labels",
                    json::array({ json::array({ "u", "نشانیِ رایانامه یا نامِ کاربری" }),
                        json::array({ "p", "گذرواژه" }) }) },
                { "inputs",
                    json::array({ json::array({ "u", "text", "username", "email", true }),
                        json::array({ "p", "password", "current-password", "", true }) }) },
                { "button", { "go", "submit", "ورود" } },
                { "message", { "alert", "" } },
                { "form", "on" },
                { "style", 1 },
            }))
            << wall->dump();
        // The wall has shown the hidden window through the gate.
        EXPECT_TRUE(shell.wait_for_call("kavel_gate_show"));
        // Shown by `kavel_gate_show` while `kavel_gate_open` has not been called: a drawn wall
        // makes the window visible without counting as a pass.
        EXPECT_TRUE(wait_for_viewable_window(getpid(), 10s));
        EXPECT_TRUE(shell.calls("kavel_gate_open").empty());

        // What the page's scripts add at the top level afterwards goes at once.
        page_value(main,
            "(document.body.appendChild(document.createElement('div')), "
            "document.documentElement.appendChild(document.createElement('span')), true)");
        // One child of the body and two of the root, the head and the body, means that both the
        // div and the span are gone. The count is a separate evaluation, which gives the wall its
        // turn to remove them.
        EXPECT_EQ(
            page_value(main, "[document.body.children.length, document.documentElement.children.length]"),
            (json { 1, 2 }));

        // The value true is the button's disabled state while the login is under way; once the
        // refusal is shown, the button has to be usable again.
        EXPECT_EQ(page_value(main, submit_login("reader@kavel.test", "wrong")), true);
        EXPECT_EQ(wait_for_page_to_show(
                      main, "document.getElementById('m').textContent", "wrong email or password"),
            "wrong email or password");
        EXPECT_EQ(page_value(main, "[document.getElementById('go').disabled, " + mark + "]"),
            (json { false, "signin" }));

        EXPECT_EQ(page_value(main, submit_login("  reader@kavel.test\t", " pass word ")), true);
        auto mint = shell.wait_for_call("kavel_signin_mint");
        ASSERT_TRUE(mint);
        std::string token = mint->args.value("access", "");
        EXPECT_EQ(world.standin().signin_state().user_of_access_token(token), "u-reader");
        auto logins = world.standin().requests_to("/api/auth/login");
        // Index 0 is the refused attempt and index 1 the accepted one; the size has to be asserted
        // before index 1 is read.
        ASSERT_EQ(logins.size(), 2u);
        EXPECT_EQ(logins[1].body, R"({"email":"reader@kavel.test","password":" pass word "})");
        EXPECT_EQ(logins[1].header("Content-Type"), "application/json");
        EXPECT_EQ(logins[1].header("Accept"), "application/json");

        // The reloaded page asks with its new session and the stored token, and passes.
        auto ask = wait_for_ask(2);
        // The first ask came from the document that drew the wall, so the second is the reloaded
        // page's. It must carry both the token, read from storage, and the session cookie set by
        // the login.
        EXPECT_EQ(ask.header("Authorization"), "Bearer " + token);
        EXPECT_NE(ask.header("Cookie").find("kavel_session="), std::string::npos);
        ASSERT_TRUE(shell.wait_for_call("kavel_gate_open"));
        EXPECT_EQ(page_value(main, "[document.title, " + mark + ", " + stored_token + "]"),
            (json { "Kavel", nullptr, token }));

        // The shell holds no shared sign-in yet: the page mints a ticket with its CSRF value.
        auto share = shell.wait_for_call("kavel_signin_share");
        ASSERT_TRUE(share);
        std::string ticket = share->args.value("ticket", "");
        EXPECT_TRUE(world.standin().signin_state().ticket_open(ticket));
        auto tickets = world.standin().requests_to("/api/sso/ticket");
        ASSERT_EQ(tickets.size(), 1u);
        EXPECT_EQ(tickets[0].body, R"({"panel":"veska-desktop"})");
        auto csrf = page_value(main, "document.cookie.match(/(?:^|; )kavel_csrf=([^;]*)/)[1]");
        // Guards the dereference below: the script yields nothing usable when the cookie is
        // missing.
        ASSERT_TRUE(csrf && csrf->is_string());
        EXPECT_EQ(tickets[0].header("x-csrf-token"), *csrf);
        // The reload adds no second mint; the token goes to the shell once, at the login.
        EXPECT_EQ(shell.calls("kavel_signin_mint").size(), 1u);
    });
}

// Drives one window through several logins, so the ask numbers form a chain. The first load is ask
// 1, the two refused logins add none, the login without a token reloads into ask 2, the explicit
// reload is ask 3, and the login with an empty token reloads into ask 4. A step added in between
// shifts the numbers after it.
TEST_F(SigninWall, LoginOutcomes)
{
    world.standin().set_fault("entitlements", "");
    world.standin().signin_state().add_account("reader@kavel.test", "secret", "u-reader");
    const std::string kept = "kept.token-0123456789";
    shell.run(page("outcomes"), [&](framework::AppHandle, framework::Window main) {
        ASSERT_EQ(wait_for_page_to_show(main, mark, "signin"), "signin");
        // Stored after the wall is up, so the first ask went out without it and the next document
        // is the first to send it.
        page_value(main, "localStorage.setItem('kavel.native.token', " + json(kept).dump() + ")");

        struct {
            std::string fault;
            std::string message;
        } refusals[] = { { "bare-refusal", refused_text }, { "drop", unreached_text } };
        for (const auto& refusal : refusals) {
            SCOPED_TRACE(refusal.fault);
            world.standin().set_fault("login", refusal.fault);
            page_value(main, submit_login("reader@kavel.test", "wrong"));
            EXPECT_EQ(
                wait_for_page_to_show(main, "document.getElementById('m').textContent", refusal.message),
                refusal.message);
            // The button is free again and the wall still stands after each failure, which the
            // next attempt in the same document needs.
            EXPECT_EQ(page_value(main, "[document.getElementById('go').disabled, " + mark + "]"),
                (json { false, "signin" }));
        }

        // A login reply without a token leaves the stored one alone and hands nothing over.
        world.standin().set_fault("login", "missing-member");
        page_value(main, submit_login("reader@kavel.test", "secret"));
        // The token that was stored by hand is sent, so a reply without a token neither replaced
        // nor removed it.
        EXPECT_EQ(wait_for_ask(2).header("Authorization"), "Bearer " + kept);
        ASSERT_TRUE(shell.wait_for_call("kavel_gate_open"));
        EXPECT_EQ(page_value(main, stored_token), kept);

        // Refused by the platform: the stored token goes.
        world.standin().set_fault("entitlements", "401");
        page_value(main, "location.reload()");
        ASSERT_EQ(wait_for_page_to_show(main, mark, "signin"), "signin");
        EXPECT_EQ(page_value(main, stored_token), nullptr);

        // An empty token in the reply removes the stored one.
        world.standin().set_fault("entitlements", "");
        // Put back because the 401 has just removed it; without this the check for a missing token
        // at the end would hold whatever the login reply did.
        page_value(main, "localStorage.setItem('kavel.native.token', " + json(kept).dump() + ")");
        world.standin().set_fault("login", "empty-token");
        page_value(main, submit_login("reader@kavel.test", "secret"));
        // The 2 counts from the start of the test: the first opening was the login without a
        // token, the second is this one.
        ASSERT_TRUE(shell.wait_for_call("kavel_gate_open", 2));
        EXPECT_EQ(wait_for_ask(4).header("Authorization"), "");
        EXPECT_EQ(page_value(main, stored_token), nullptr);
        // Holds for the whole test: none of its login replies carried a token worth handing to the
        // shell.
        EXPECT_TRUE(shell.calls("kavel_signin_mint").empty());
    });
}

// The limits are tested from both sides: 15 characters are ignored and 16 are sent, 4096 are sent
// and 4097 are ignored. The fourth value covers the accepted punctuation in 16 characters, while a
// space or a letter outside ASCII rules out a value of otherwise fitting length.
TEST_F(SigninWall, OnlyAWellFormedStoredTokenIsSent)
{
    struct {
        std::string token;
        bool sent;
    } cases[] = {
        { std::string(15, 'a'), false },
        { "abcdefgh ijklmnop", false },
        { "abcdefghijklmnop", true },
        { "AZaz09_.~+/=-xyz", true },
        { std::string(4096, 'b'), true },
        { std::string(4097, 'b'), false },
        { "abcdefghijklmnop\u00e9", false },
    };
    shell.run(page("tokens"), [&](framework::AppHandle, framework::Window main) {
        ASSERT_TRUE(shell.wait_for_call("kavel_gate_open"));
        // Stands for the first load, which has asked and passed by now. Asks and openings then
        // rise together, so the first row waits for number 2 of each.
        std::size_t count = 1;
        for (const auto& c : cases) {
            // Cut to 20 characters so that a failure does not print a token of 4096.
            SCOPED_TRACE(c.token.substr(0, 20));
            page_value(main,
                "(localStorage.setItem('kavel.native.token', " + json(c.token).dump()
                    + "), location.reload())");
            // The increment comes before the wait, so this is the ask of the document just
            // reloaded and not the one before it.
            auto ask = wait_for_ask(++count);
            // An ill-formed token does not stop the ask; the request goes out without an
            // Authorization header.
            EXPECT_EQ(ask.header("Authorization"), c.sent ? "Bearer " + c.token : "");
            // The next case begins in a document that has passed.
            ASSERT_TRUE(shell.wait_for_call("kavel_gate_open", count));
            // An ill-formed value is ignored, not removed.
            EXPECT_EQ(wait_for_page_to_show(main, stored_token, c.token), c.token);
        }
    });
}

// One way for the platform's answer to go wrong and the wall that must follow. `mark` is compared
// with the attribute that the wall sets on the root element, and `given_up` adds the timing check.
struct AskCase {
    std::string name;
    std::string fault;
    std::string mark; // the wall it gets
    bool given_up = false; // the wall comes when the ask limit runs out
};

// Found by GoogleTest through the argument's namespace, so that a failing case is printed by its
// name and not as raw bytes.
void PrintTo(const AskCase& c, std::ostream* out)
{
    *out << c.name;
}

// Joins the fixture with a parameter; each case gets a fixture of its own, and so a fresh world
// and shell.
class AskFaults : public SigninWall, public testing::WithParamInterface<AskCase> { };

// The first half holds for both walls. The part after the early return is about the offline wall
// and ends by bringing the page back with its button.
TEST_P(AskFaults, GiveTheirWall)
{
    const AskCase& c = GetParam();
    world.standin().set_fault("entitlements", c.fault);
    shell.run(page("faults"), [&](framework::AppHandle, framework::Window main) {
        wait_for_ask(1);
        const auto asked = std::chrono::steady_clock::now();
        // The limit of 40 seconds leaves room for the case that first has to sit out the 12-second
        // ask limit.
        ASSERT_EQ(wait_for_page_to_show(main, mark, c.mark, 40s), c.mark);
        if (c.given_up) {
            // A held answer is given up after 12 seconds, not sooner and not later.
            auto waited = std::chrono::steady_clock::now() - asked;
            // The clock starts when the polling notices the ask, slightly after the page sent it,
            // so the measured time can fall a little short of 12 seconds. The lower bound of 11.5
            // allows for that.
            EXPECT_GE(waited, 11500ms);
            EXPECT_LE(waited, 13500ms);
        }
        EXPECT_TRUE(shell.wait_for_call("kavel_gate_show"));
        EXPECT_TRUE(wait_for_viewable_window(getpid(), 10s));
        if (c.mark == "signin") {
            EXPECT_EQ(page_value(main, "document.getElementById('f') !== null"), true);
            // Leaves the callback, not just the branch: the checks below describe the offline
            // wall, which has no form.
            return;
        }
        auto wall = page_value(main, wall_view);
        ASSERT_TRUE(wall);
        EXPECT_EQ((*wall)["lead"], offline_lead);
        EXPECT_EQ((*wall)["heading"], "Worldloom");
        EXPECT_EQ((*wall)["button"], (json { "again", "button", "بررسیِ دوباره" }));
        EXPECT_EQ((*wall)["message"], (json { "alert", "" }));
        // There is no element with the id 'f', so the script's `f && ...` yields null.
        EXPECT_EQ((*wall)["form"], nullptr);
        EXPECT_EQ((*wall)["inputs"], json::array());

        // Once the platform answers again, the button brings the page back.
        world.standin().set_fault("entitlements", "anyone");
        page_value(main, "(document.getElementById('again').click(), true)");
        EXPECT_TRUE(shell.wait_for_call("kavel_gate_open"));
        // Title and mark are waited for together, because the click replaces the document and a
        // single value could still come from the old one.
        EXPECT_EQ(wait_for_page_to_show(main, "[document.title, " + mark + "]", json { "Kavel", nullptr }),
            (json { "Kavel", nullptr }));
    });
}

// The split is between an answer that names no user and no usable answer at all. A 403, a null
// user and an empty user id give the sign-in form; a 500, a 404, a reply that is not JSON, a
// dropped connection and a timeout give the offline wall. The last argument names each case, so
// names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(E2e, AskFaults,
    testing::Values(AskCase { "status_500", "500", "offline" }, AskCase { "status_404", "404", "offline" },
        AskCase { "not_json", "non-json", "offline" }, AskCase { "dropped", "drop", "offline" },
        AskCase { "no_answer_in_time", "hold", "offline", true }, AskCase { "status_403", "403", "signin" },
        AskCase { "null_user", "null-user", "signin" },
        AskCase { "empty_user_id", "empty-user-id", "signin" }),
    [](const testing::TestParamInfo<AskCase>& info) { return info.param.name; });

TEST_F(SigninWall, AnAnswerThatComesWhileTheDocumentLoadsWaitsForItToBeParsed)
{
    world.standin().set_fault("entitlements", "401");
    shell.run(page("loading?hold_rest=rest"), [&](framework::AppHandle, framework::Window main) {
        wait_for_ask(1);
        const json loading { "loading", true, nullptr };
        // Ready state, presence of the early element and the mark are read together: `["loading",
        // true, null]` is a half-parsed page with no wall.
        const std::string state
            = "[document.readyState, document.getElementById('early') !== null, " + mark + "]";
        EXPECT_EQ(wait_for_page_to_show(main, state, loading), loading);
        // The answer is in, and the document waits for the rest of itself: a wall drawn at once
        // would show well within this time.
        EXPECT_NE(wait_for_page_to_show(main, mark, "signin", 1500ms), json("signin"));
        EXPECT_EQ(page_value(main, state), loading);
        EXPECT_TRUE(shell.calls("kavel_gate_show").empty());

        world.standin().release("rest");
        EXPECT_EQ(wait_for_page_to_show(main, mark, "signin"), "signin");
        EXPECT_TRUE(shell.wait_for_call("kavel_gate_show"));
        // The element was there while loading, so its absence shows that the wall replaced the
        // page's content after parsing.
        EXPECT_EQ(page_value(main, "document.getElementById('early')"), nullptr);
    });
}

// Runs two batches of requests in one document: the first must cause no command, the second
// exactly three. They run in this order so that a call wrongly caused by the first batch would
// already be counted when the second is checked.
TEST_F(SigninWall, OnlyASuccessfulSignOutOfThePageIsHandedToTheShell)
{
    shell.answer("kavel_signin_forget_here", false);
    shell.answer("kavel_signin_state", json { { "signed_in", true } });
    shell.run(page("signout"), [&](framework::AppHandle, framework::Window main) {
        ASSERT_TRUE(shell.wait_for_call("kavel_gate_open"));
        // Wraps `body` in an async function and returns at once; the result is picked up later
        // from `window.__kvTest`. With the tag "ignored" it becomes "ignored:done", or "ignored:"
        // and the error text if something threw. The tag keeps the second batch from being
        // satisfied by the first one's result.
        auto run_in_page = [&](const std::string& tag, const std::string& body) {
            page_value(main,
                "((async () => {" + body
                    + "})().then(() => 'done', (e) => String(e))"
                      ".then((v) => { window.__kvTest = "
                    + json(tag).dump() + " + ':' + v; }), true)");
            std::string expected = tag + ":done";
            EXPECT_EQ(wait_for_page_to_show(main, "window.__kvTest", expected), expected);
        };
        // None of these is a successful POST to the sign-out endpoint.
        world.standin().set_fault("logout", "500");
        // Covers a failed sign-out through fetch and through XMLHttpRequest, a GET with the
        // sign-out address in its query, and a successful POST whose own path is a different one.
        run_in_page("ignored", R"JS(
          await fetch('/api/auth/logout', { method: 'POST' });
          await fetch('/app/probe?x=/api/auth/logout');
          await fetch('/__report?x=/api/auth/logout/more', { method: 'POST', body: 'longer path' });
          await new Promise((resolve) => {
            const request = new XMLHttpRequest();
            request.open('post', '/api/auth/logout');
            request.onloadend = resolve;
            request.send();
          });
        )JS");
        // Changed after the first batch has finished, so its failing requests were answered under
        // the old fault.
        world.standin().set_fault("logout", "");
        // The same sign-out in three forms: a lower-case method with a query on the address, a
        // Request object, and an XMLHttpRequest given a URL object. Each has to be recognised.
        run_in_page("watched", R"JS(
          await fetch('/api/auth/logout?from=page', { method: 'post' });
          await fetch(new Request('/api/auth/logout', { method: 'POST' }));
          await new Promise((resolve) => {
            const request = new XMLHttpRequest();
            request.open('POST', new URL('/api/auth/logout', location.href));
            request.onloadend = resolve;
            request.send();
          });
        )JS");
        EXPECT_TRUE(shell.wait_for_call("kavel_signin_forget_here", 3));
        // A fourth would be one of the ignored requests, recorded before these.
        EXPECT_EQ(shell.calls("kavel_signin_forget_here").size(), 3u);
        EXPECT_EQ(shell.calls("kavel_signin_forget_here")[0].args, json::object());
        // Both ways of sending carry the mark, on `fetch` itself and on the prototype that
        // XMLHttpRequest objects share.
        EXPECT_EQ(page_value(main, "[window.fetch.__kvSignOut, XMLHttpRequest.prototype.__kvSignOut]"),
            (json { true, true }));
    });
}

// Goes from the wall through a login and the page's own sign-out back to the wall. No command
// answers are scripted, so what clears and moves the window is the shell's own handling of
// `kavel_signin_forget_here`.
TEST_F(SigninWall, ThePagesSignOutBringsTheWindowBackToTheWall)
{
    // The shell's own sign-in commands answer here, with shared sign-in off.
    world.standin().set_fault("entitlements", "");
    world.standin().signin_state().add_account("reader@kavel.test", "secret", "u-reader");
    shell.run(page("home"), [&](framework::AppHandle, framework::Window main) {
        ASSERT_EQ(wait_for_page_to_show(main, mark, "signin"), "signin");
        page_value(main, submit_login("reader@kavel.test", "secret"));
        ASSERT_TRUE(shell.wait_for_call("kavel_gate_open"));
        // A failed evaluation becomes a JSON null here, which is not a string, so it fails the
        // check and does not throw.
        EXPECT_TRUE(page_value(main, stored_token).value_or(nullptr).is_string());

        page_value(main, "fetch('/api/auth/logout', { method: 'POST' })");
        ASSERT_TRUE(shell.wait_for_call("kavel_signin_forget_here"));
        // Cleared and sent to the built-in panel address, the window is signed out.
        EXPECT_EQ(wait_for_page_to_show(main, "[location.href, " + mark + "]",
                      json { world.builtin_panel_address(), "signin" }),
            (json { world.builtin_panel_address(), "signin" }));
        // `document.cookie` lists just the cookies that scripts may read; an HttpOnly cookie would
        // not appear in it.
        EXPECT_EQ(page_value(main, "[" + stored_token + ", document.cookie]"), (json { nullptr, "" }));
    });
}

TEST_F(SigninWall, StandsDownOnAPageOfAnotherHost)
{
    world.standin().signin_state().add_account("reader@kavel.test", "secret", "u-reader");
    // The panel page's share step ends at once and sends nothing.
    shell.answer("kavel_signin_state", json { { "signed_in", true } });
    shell.run(page("home"), [&](framework::AppHandle, framework::Window main) {
        ASSERT_TRUE(shell.wait_for_call("kavel_gate_open"));
        // Without this wait, a late step of the panel page could add a request after the log is
        // cleared and be mistaken for the foreign page's.
        ASSERT_TRUE(shell.wait_for_call("kavel_signin_state"));

        // The panel page sends the window to another host, one that serves the platform's API
        // as well: it would answer the ask "nobody is signed in" and take a login.
        world.standin().set_fault("entitlements", "");
        world.standin().clear_requests();
        // The same server under another host name, so the foreign page differs in its origin and
        // not in what the server can answer.
        const std::string foreign = world.origin("127.0.0.1") + "/app/foreign";
        page_value(main, "(location.assign(" + json(foreign).dump() + "), true)");
        // The page's own script runs to its end, with nothing drawn over it.
        EXPECT_TRUE(world.wait_for_report(
            [&](const json& report) {
                // The address is compared as well as the kind, because a report from the panel
                // page must not be taken for the foreign page's.
                return report.value("kind", "") == "done" && report.value("href", "") == foreign;
            },
            15s));
        EXPECT_EQ(
            wait_for_page_to_show(main, "[location.href, document.readyState]", json { foreign, "complete" }),
            (json { foreign, "complete" }));
        EXPECT_EQ(page_value(main, wall_traces), no_wall_traces);
        EXPECT_EQ(page_value(main, "document.title"), "Kavel");

        // What the user would type into a sign-in form, had one been drawn; then one round trip
        // to the host, after which anything sent before it has arrived.
        page_value(main,
            "document.getElementById('f') ? " + submit_login("reader@kavel.test", "secret") + " : null");
        // Sent after the would-be login, and waited for before the request log is read. Reading
        // the log straight away could miss a request still on its way.
        page_value(
            main, "(fetch('/__report', { method: 'POST', body: JSON.stringify({ kind: 'typed' }) }), true)");
        EXPECT_TRUE(world.wait_for("typed"));
        for (const auto& request : world.standin().requests())
            EXPECT_FALSE(request.path.starts_with("/api/"))
                << request.method << " " << request.header("Host") << request.path << " " << request.body;
        EXPECT_TRUE(world.standin().requests_to("/api/auth/login").empty());
        EXPECT_TRUE(shell.calls("kavel_gate_show").empty());
        // The one opening belongs to the panel page at the start; the foreign page has added none.
        EXPECT_EQ(shell.calls("kavel_gate_open").size(), 1u);
    });
}

// A plain HTTP server on loopback, for a page of the web origin's host and port over http.
class PlainServer {
public:
    // Binds a free loopback port, then serves from a thread of its own. The constructor returns
    // once the server is running, so a page can be opened at once and the destructor has a running
    // server to stop. If binding fails the port is not positive and the wait is skipped; the test
    // asserts on the port. The handler captures `this`, so the object has to stay where it is.
    PlainServer()
    {
        // Answers any GET path with the same small page, and counts the sign-in question
        // separately, so that a wall started on this page would show up in `asks`.
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.path == "/api/entitlements/me")
                ++m_asks;
            response.set_content(
                "<!doctype html><meta charset=\"utf-8\"><title>Plain</title><p>plain</p>", "text/html");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (m_port > 0 && !m_server.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~PlainServer()
    {
        // Stopping comes first: it makes the listening loop return, without which the join would
        // wait forever. Joining is required, as destroying a thread that is still joinable ends
        // the program.
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    int asks() const { return m_asks; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    // Raised on the server's threads and read by the test, hence atomic.
    std::atomic<int> m_asks = 0;
};

// The addresses are functions because the cases are built when the tests are registered, before
// either server has a port. Each case gives the web origin that the shell is told and the page
// that the window opens; `wall` says whether the two count as the same origin.
struct OriginCase {
    std::string name;
    // The web origin the shell is built with, and the page the main window opens, from the
    // stand-in's port and the plain server's.
    std::function<std::string(int standin_port, int plain_port)> web_origin;
    std::function<std::string(int standin_port, int plain_port)> page;
    bool wall;
};

void PrintTo(const OriginCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string address(const std::string& scheme, const std::string& host, int port)
{
    // The port is always written out, even a default one.
    return scheme + "://" + host + ":" + std::to_string(port);
}

// The panel host on the stand-in's port is the web origin, unless a case says otherwise.
std::string panel_origin(int standin_port, int)
{
    return address("https", E2eWorld::panel_host, standin_port);
}

std::function<std::string(int, int)> stand_in_page(const std::string& host)
{
    return [host](int standin_port, int) { return address("https", host, standin_port) + "/app/origin"; };
}

class WallOrigins : public SigninWall, public testing::WithParamInterface<OriginCase> { };

// Opens the case's page and then looks for traces of the wall in the document, for an opening call
// in the shell and for the sign-in question at the servers. A case without a wall must show none
// of the three.
TEST_P(WallOrigins, TheWallStartsOnlyOnThePlatformsOwnOrigin)
{
    const OriginCase& c = GetParam();
    // Started in every case, although "plain_http" alone makes use of its port, because the case
    // functions take both ports.
    PlainServer plain;
    ASSERT_GT(plain.port(), 0);
    const int port = world.standin().port();
    // The test variant reads its settings once, when the shell first asks for them.
    setenv("KAVEL_TEST_WEB_ORIGIN", c.web_origin(port, plain.port()).c_str(), 1);
    const std::string start = c.page(port, plain.port());
    shell.run(start, [&](framework::AppHandle, framework::Window main) {
        if (c.wall) {
            EXPECT_TRUE(shell.wait_for_call("kavel_gate_open"));
        }
        // For the cases without a wall this is the one point to wait for: the document is
        // complete, at the expected address, before the absence of traces is judged.
        EXPECT_EQ(
            wait_for_page_to_show(main, "[location.href, document.readyState]", json { start, "complete" }),
            (json { start, "complete" }));
        auto traces = page_value(main, wall_traces);
        ASSERT_TRUE(traces);
        // The mark, the curtain and the form are also absent on a page that has passed, so the
        // started switch and the fetch watch are what tell a running wall from none.
        if (c.wall) {
            EXPECT_EQ((*traces)["started"], true);
            EXPECT_EQ((*traces)["watch"], true);
        } else {
            EXPECT_EQ(*traces, no_wall_traces);
            EXPECT_TRUE(shell.calls("kavel_gate_open").empty());
        }
        std::size_t asks = world.standin().requests_to("/api/entitlements/me").size() + plain.asks();
        EXPECT_EQ(asks, c.wall ? 1u : 0u);
    });
}

// The cases other than "own_origin" each differ from the web origin in host, port or scheme.
// "parent_domain" turns "subdomain" round: the web origin is the subdomain and the page is on the
// panel host, so neither direction counts as a match.
INSTANTIATE_TEST_SUITE_P(E2e, WallOrigins,
    testing::Values(OriginCase { "own_origin", panel_origin, stand_in_page(E2eWorld::panel_host), true },
        OriginCase { "loopback_address", panel_origin, stand_in_page("127.0.0.1"), false },
        OriginCase { "localhost", panel_origin, stand_in_page("localhost"), false },
        OriginCase {
            "lookalike_prefix", panel_origin, stand_in_page(E2eWorld::lookalike_prefix_host), false },
        OriginCase {
            "lookalike_suffix", panel_origin, stand_in_page(E2eWorld::lookalike_suffix_host), false },
        OriginCase { "subdomain", panel_origin, stand_in_page(E2eWorld::subdomain_host), false },
        OriginCase { "parent_domain",
            [](int standin_port, int) { return address("https", E2eWorld::subdomain_host, standin_port); },
            stand_in_page(E2eWorld::panel_host), false },
        OriginCase { "other_port",
            [](int standin_port, int) {
                // Takes a neighbouring port that is still valid: 5000 gives 5001, and 65535, the
                // highest port, gives 65534.
                return address("https", E2eWorld::panel_host,
                    standin_port < 65535 ? standin_port + 1 : standin_port - 1);
            },
            stand_in_page(E2eWorld::panel_host), false },
        OriginCase { "plain_http",
            [](int, int plain_port) { return address("https", E2eWorld::panel_host, plain_port); },
            [](int, int plain_port) {
                // The web origin in this case carries the plain server's port too, so host and
                // port agree and only http against https is left to tell the two apart.
                return address("http", E2eWorld::panel_host, plain_port) + "/app/plain";
            },
            false }),
    [](const testing::TestParamInfo<OriginCase>& info) { return info.param.name; });

TEST_F(SigninWall, DoesNotRunOnThePlaceholderPage)
{
    // A panel address that does not begin with "http" opens the built-in placeholder page.
    shell.run("HTTPS://kavel.localhost/app/x", [&](framework::AppHandle, framework::Window main) {
        const json loaded { "app:", "complete" };
        EXPECT_EQ(wait_for_page_to_show(main, "[location.protocol, document.readyState]", loaded), loaded);
        // The title is set although the wall is not running, so the page did receive the shell's
        // script values; the started switch, the fetch watch and the curtain are what must be
        // missing.
        EXPECT_EQ(
            page_value(main,
                "[window.__KV_GATE_TITLE, window.__KV_GATE_STARTED ?? null, "
                "window.fetch.__kvSignOut ?? null, "
                "[...document.querySelectorAll('style')].some((s) => s.textContent.includes('#0a1018'))]"),
            (json { "Worldloom", nullptr, nullptr, false }));
        EXPECT_EQ(asks(), 0u);
    });
}

} // namespace

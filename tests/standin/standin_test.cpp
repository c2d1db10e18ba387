// The stand-in's own contract with the tests that drive pages against it: the hand-off page
// turns a ticket into a browser session once, the session then mints tickets with its CSRF
// value as the sign-in wall does, page reports reach the test, and a panel page says whom it
// serves. And the program `kavel-standin` as a person starts it by hand: its command line.

#include "tests/standin/standin.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watched_process.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class StandinTest : public testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests may use m_standin and
    // m_client without checking them again.
    void SetUp() override
    {
        m_standin = standin::Standin::start(m_folder.path());
        ASSERT_TRUE(m_standin);
        m_client = std::make_unique<httplib::SSLClient>("localhost", m_standin->port());
        m_client->set_ca_cert_path(m_standin->ca_file().c_str());
        m_client->enable_server_certificate_verification(true);
    }

    test_support::TempFolder m_folder { "kavel-standin-test" };
    std::unique_ptr<standin::Standin> m_standin;
    std::unique_ptr<httplib::SSLClient> m_client;
};

std::string cookie_value(const httplib::Response& response, const std::string& name)
{
    // Takes the first Set-Cookie header for the name and cuts off its attributes. For
    // "kavel_csrf=abc; Path=/" the semicolon is at 14 and the name has 10 characters, so 14 - 10 -
    // 1 = 3 characters are kept. Without a semicolon find gives npos, the count becomes huge, and
    // substr stops at the end of the text. A missing cookie and an empty one both give "".
    for (const auto& [key, value] : response.headers)
        if (key == "Set-Cookie" && value.starts_with(name + "="))
            return value.substr(name.size() + 1, value.find(';') - name.size() - 1);
    return {};
}

// The text of the panel page's line that says whom it serves.
std::string serving_line(const std::string& page)
{
    std::smatch found;
    // The group stops at the first "<", so raw markup inside the line makes the whole pattern fail
    // and yields "(no serving line)". The text comes back as it stands in the page, with its
    // entities still escaped.
    if (!std::regex_search(page, found, std::regex(R"(<div id="serving">([^<]*)</div>)")))
        return "(no serving line)";
    return found[1];
}

// A port that nothing listens on just now, as a person would pick one.
int free_port()
{
    int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
    // The braces leave sin_port at 0, which asks the kernel to choose an unused port at bind;
    // getsockname then writes the choice into address, in network byte order.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(socket_fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(socket_fd);
    return ntohs(address.sin_port);
}

} // namespace

TEST_F(StandinTest, HandOffMakesOneBrowserSession)
{
    std::string ticket = m_standin->signin_state().issue_ticket("page-user");
    // The value of next is percent-encoded so that its own "?" and "=" are not taken for parts of
    // the outer query; it decodes to "/panel?a=1". The client does not follow redirects by
    // default, so the 302 and its cookies can be examined.
    auto handed = m_client->Get(("/api/sso/session?ticket=" + ticket + "&next=%2Fpanel%3Fa%3D1").c_str());
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->status, 302);
    EXPECT_EQ(handed->get_header_value("Location"), "/panel?a=1");
    std::string session = cookie_value(*handed, "kavel_session");
    std::string csrf = cookie_value(*handed, "kavel_csrf");
    ASSERT_FALSE(session.empty());
    ASSERT_FALSE(csrf.empty());
    EXPECT_FALSE(m_standin->signin_state().ticket_open(ticket));

    // Spent: a second hand-off sends the browser on without a session; a foreign next stays home.
    auto again = m_client->Get(("/api/sso/session?ticket=" + ticket + "&next=%2F%2Fevil.example").c_str());
    ASSERT_TRUE(again);
    // Here next decoded to "//evil.example", which begins with a slash like a local path but which
    // a browser reads as another host. The expected answer is therefore the plain root.
    EXPECT_EQ(again->get_header_value("Location"), "/");
    EXPECT_EQ(cookie_value(*again, "kavel_session"), "");

    // The client keeps no cookies between requests, so the test sends them itself. The first post
    // carries both cookies but no x-csrf-token header and must get 401; adding the header with the
    // same value is the one change that turns the answer into 200.
    httplib::Headers with_cookie { { "Cookie", "kavel_session=" + session + "; kavel_csrf=" + csrf } };
    auto refused
        = m_client->Post("/api/sso/ticket", with_cookie, R"({"panel":"veska-desktop"})", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    with_cookie.emplace("x-csrf-token", csrf);
    auto minted
        = m_client->Post("/api/sso/ticket", with_cookie, R"({"panel":"veska-desktop"})", "application/json");
    ASSERT_TRUE(minted);
    EXPECT_EQ(minted->status, 200);
    EXPECT_NE(minted->body.find("\"ticket\""), std::string::npos);
}

TEST_F(StandinTest, PageReportsReachTheTest)
{
    // The report is posted from a second thread because wait_for_report blocks this one. The short
    // sleep lets the wait usually begin first, so that a report arriving during the wait is what
    // gets tested.
    std::thread page([&] {
        std::this_thread::sleep_for(50ms);
        m_client->Post("/__report", "gate: open", "text/plain");
    });
    auto report
        = m_standin->wait_for_report([](const std::string& text) { return text.starts_with("gate:"); }, 5s);
    // Join before the first ASSERT: a failing ASSERT returns from the test at once, and destroying
    // a thread that is still joinable ends the whole program.
    page.join();
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, "gate: open");
    EXPECT_EQ(m_standin->requests_to("/__report").size(), 1u);
}

TEST_F(StandinTest, PanelPageSaysItIsTheStandinsAndWhomItServes)
{
    // Two users get accounts, while "u-shared" deliberately gets none: its session is valid, but
    // the page has no email to show and must fall back to the user id.
    auto& platform = m_standin->signin_state();
    platform.add_account("reader@example.com", "secret", "u-reader");
    platform.add_account("<b>bold</b>@example.com", "secret", "u-bold");
    struct {
        const char* who;
        std::string user; // empty: no session
        std::string serving;
    } cases[] = {
        { "nobody", "", "Nobody is signed in." },
        { "an account", "u-reader", "Signed in as reader@example.com (user u-reader)." },
        { "a user without an account", "u-shared", "Signed in as user u-shared." },
        { "an email that is markup", "u-bold",
            "Signed in as &lt;b&gt;bold&lt;/b&gt;@example.com (user u-bold)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        httplib::Headers headers;
        // The session is begun directly in the sign-in state, without a login request, so the row
        // tests just how the page reads the cookie.
        if (!c.user.empty())
            headers.emplace("Cookie", "kavel_session=" + platform.begin_browser_session(c.user).id);
        auto page = m_client->Get("/app/worldloom?standalone=1", headers);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("Kavel platform stand-in"), std::string::npos);
        // The name in the curly quotes comes from the path, "/app/worldloom", without the query
        // that follows it.
        EXPECT_NE(page->body.find("panel page \u201cworldloom\u201d"), std::string::npos);
        EXPECT_EQ(serving_line(page->body), c.serving);
    }
}

TEST(StandinProgram, CommandLine)
{
    // The path must be absolute, because each row starts the program in a working folder of its
    // own.
    const std::string program = test_support::build_folder() + "/kavel-standin";
    const std::string port = std::to_string(free_port());
    // A row whose exit code is `serves` starts serving; the test looks at what it serves and
    // then stops it as Ctrl-C would, which ends it with 0.
    constexpr int serves = -1;
    using Accounts = std::vector<std::pair<std::string, std::string>>; // email, password
    struct {
        const char* name;
        std::vector<std::string> arguments; // "{port}" stands for a free port
        int exit_code;
        Accounts accounts; // serving rows: the accounts that sign in, user u-1 first
        std::string output_begins; // one-shot rows
        // For one-shot rows, empty means that standard error must stay empty; otherwise this text
        // must occur in it and standard output must be empty.
        std::string error_has;
    } cases[] = {
        { "help", { "--help" }, 0, {}, "Usage:\n  kavel-standin ", "" },
        { "a port of its own", { "--port", "{port}", "certificates" }, serves, {}, "", "" },
        { "two accounts",
            { "--account", "reader@example.com:pass:with:colons", "--account=second@example.com:2",
                "certificates" },
            serves, { { "reader@example.com", "pass:with:colons" }, { "second@example.com", "2" } }, "", "" },
        { "a free port and no account", { "certificates" }, serves, {}, "", "" },
        { "an unknown option", { "--bogus", "certificates" }, 2, {}, "",
            "kavel-standin: Unknown option --bogus\n" },
        { "port 0", { "--port", "0" }, 2, {}, "", "the port must be a number from 1 to 65535, not 0" },
        { "a port too large", { "--port", "65536" }, 2, {}, "",
            "the port must be a number from 1 to 65535, not 65536" },
        { "a port that is no number", { "--port", "eighty" }, 2, {}, "", "for --port" },
        { "a port without its number", { "--port" }, 2, {}, "", "Missing argument for --port" },
        { "an account without a password", { "--account", "reader@example.com" }, 2, {}, "",
            "an account is EMAIL:PASSWORD" },
        { "an account without an email", { "--account", ":secret" }, 2, {}, "",
            "an account is EMAIL:PASSWORD" },
        { "two folders", { "one", "two" }, 2, {}, "", "one folder at most, not also \"two\"" },
    };
    // The checks of a serving row; an assertion that fails ends the row, not the table.
    auto check_serving = [&](test_support::WatchedProcess& process, const auto& c,
                             const std::filesystem::path& working, bool own_port) {
        // Two newlines mean that the origin and the path of the CA file have both arrived whole;
        // reading sooner could cut a line short.
        auto two_lines = [](const std::string& out) { return std::count(out.begin(), out.end(), '\n') >= 2; };
        ASSERT_TRUE(process.wait_for_output(two_lines, std::chrono::seconds(10))) << process.standard_error();
        std::string out = process.standard_output();
        std::string origin = out.substr(0, out.find('\n'));
        std::string ca_file
            = out.substr(origin.size() + 1, out.find('\n', origin.size() + 1) - origin.size() - 1);
        std::smatch parts;
        // The match must cover the whole line. The parts point into origin, which therefore has to
        // stay unchanged while they are used below.
        ASSERT_TRUE(std::regex_match(origin, parts, std::regex("https://localhost:([0-9]+)"))) << origin;
        if (own_port) {
            EXPECT_EQ(parts[1], port);
        }
        // The folder was given relative to the working folder; the path printed is absolute.
        EXPECT_EQ(ca_file, (working / "certificates" / "standin-ca.pem").string());
        EXPECT_TRUE(std::filesystem::exists(ca_file));

        httplib::SSLClient client("localhost", std::stoi(parts[1]));
        client.set_ca_cert_path(ca_file.c_str());
        client.enable_server_certificate_verification(true);
        auto log_in = [&](const std::string& email, const std::string& password) {
            return client.Post("/api/auth/login",
                nlohmann::json { { "email", email }, { "password", password } }.dump(), "application/json");
        };
        // The order of accounts counts: the first on the command line is expected as user u-1, the
        // second as u-2. The wrong password is tried first, which also shows that a refused
        // attempt does not stop the right one from working.
        for (std::size_t i = 0; i < c.accounts.size(); ++i) {
            const auto& [email, password] = c.accounts[i];
            SCOPED_TRACE(email);
            auto refused = log_in(email, password + "x");
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->status, 401);
            auto signed_in = log_in(email, password);
            ASSERT_TRUE(signed_in);
            EXPECT_EQ(signed_in->status, 200);
            // The session cookie from the login is what ties this page to the account just signed
            // in.
            auto panel = client.Get("/app/worldloom",
                { { "Cookie", "kavel_session=" + cookie_value(*signed_in, "kavel_session") } });
            ASSERT_TRUE(panel);
            EXPECT_EQ(serving_line(panel->body),
                "Signed in as " + email + " (user u-" + std::to_string(i + 1) + ").");
        }
        // Without accounts nobody may sign in, so any email and password will do for this check.
        if (c.accounts.empty()) {
            auto refused = log_in("reader@example.com", "secret");
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->status, 401);
        }
        process.signal(SIGINT);
        EXPECT_EQ(process.wait_for_exit(std::chrono::seconds(10)), 0);
        // Compares the complete output after the exit, so a further line printed while serving or
        // stopping would fail the row.
        EXPECT_EQ(process.standard_output(), origin + "\n" + ca_file + "\n");
        EXPECT_EQ(process.standard_error(), "");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the process, so the folder is removed after the process object is gone.
        test_support::TempFolder working { "kavel-standin-program" };
        std::vector<std::string> arguments { program };
        bool own_port = false;
        for (const auto& argument : c.arguments) {
            // Remembers that the row asked for the port, since a row without it may be served on
            // any port. The placeholder is replaced only where it is the entire argument.
            own_port = own_port || argument == "{port}";
            arguments.push_back(argument == "{port}" ? port : argument);
        }
        test_support::WatchedProcess::Options options;
        options.working_folder = working.path();
        auto process = test_support::WatchedProcess::start(arguments, options);

        if (c.exit_code == serves) {
            check_serving(*process, c, working.path(), own_port);
            continue;
        }

        EXPECT_EQ(process->wait_for_exit(std::chrono::seconds(10)), c.exit_code) << process->standard_error();
        // A row with an empty output_begins passes here whatever was printed; for rows with an
        // error the stricter check follows below.
        EXPECT_TRUE(process->standard_output().starts_with(c.output_begins)) << process->standard_output();
        if (c.error_has.empty()) {
            EXPECT_EQ(process->standard_error(), "");
        } else {
            EXPECT_NE(process->standard_error().find(c.error_has), std::string::npos)
                << process->standard_error();
            EXPECT_EQ(process->standard_output(), "");
        }
        // Nothing was served, so nothing was made: no folder named after an option either.
        EXPECT_TRUE(std::filesystem::is_empty(working.path()));
    }
}

// The stand-in's own contract with the tests that drive pages against it: the hand-off page
// turns a ticket into a browser session once, the session then mints tickets with its CSRF
// value as the sign-in wall does, and page reports reach the test.

#include "tests/standin/standin.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class StandinTest : public testing::Test {
protected:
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
    for (const auto& [key, value] : response.headers)
        if (key == "Set-Cookie" && value.starts_with(name + "="))
            return value.substr(name.size() + 1, value.find(';') - name.size() - 1);
    return {};
}

} // namespace

TEST_F(StandinTest, HandOffMakesOneBrowserSession)
{
    std::string ticket = m_standin->signin_state().issue_ticket("page-user");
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
    EXPECT_EQ(again->get_header_value("Location"), "/");
    EXPECT_EQ(cookie_value(*again, "kavel_session"), "");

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
    std::thread page([&] {
        std::this_thread::sleep_for(50ms);
        m_client->Post("/__report", "gate: open", "text/plain");
    });
    auto report
        = m_standin->wait_for_report([](const std::string& text) { return text.starts_with("gate:"); }, 5s);
    page.join();
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, "gate: open");
    EXPECT_EQ(m_standin->requests_to("/__report").size(), 1u);
}

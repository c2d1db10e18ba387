/*
 * Checks the steps that turn a platform reply into something usable: status and body into JSON,
 * then JSON into a ticket or a session. The first test covers the reading step and its three error
 * words; the other two start from JSON already parsed. A body that is not JSON therefore belongs
 * in the first table, since nlohmann::json::parse would throw in the others.
 */
#include "shared-signin/src/net/json_reply.h"
#include "shared-signin/src/net/signin_calls.h"
#include "tests/signin/reply_words.h"

#include <gtest/gtest.h>

using shared_signin::ReceivedReply;
using shared_signin::ReplyError;

namespace {

std::string describe(const std::expected<nlohmann::json, ReplyError>& result)
{
    // dump() writes compact JSON, so blanks around the body vanish: " \n[1] \r\n" is compared as
    // "json [1]".
    return result ? "json " + result->dump() : signin_test::reply_word(result.error());
}

} // namespace

TEST(JsonReply, StatusAndBody)
{
    // The status decides before the body does: 403 and 500 with a well-formed ticket still fail.
    // 199 and 302 lie outside the accepted range, 299 inside it, and 401 and 403 alone give
    // "refused".
    struct {
        long status;
        const char* body; // null: no body was read
        std::string expected;
    } cases[] = {
        { 200, R"({"ticket":"x"})", R"(json {"ticket":"x"})" },
        { 204, " \n[1] \r\n", "json [1]" },
        { 299, "\"text\"", "json \"text\"" },
        { 401, nullptr, "refused" },
        { 403, R"({"ticket":"x"})", "refused" },
        { 404, nullptr, "unavailable" },
        { 429, nullptr, "unavailable" },
        { 500, R"({"ticket":"x"})", "unavailable" },
        { 302, nullptr, "unavailable" },
        { 199, nullptr, "unavailable" },
        { 200, "<!doctype html><html></html>", "bad reply" },
        { 200, "", "bad reply" },
        { 200, nullptr, "bad reply" }, // the body did not arrive in time
        { 200, R"({"a":1} {"b":2})", "bad reply" },
        { 200, R"({"a":1)", "bad reply" },
        { 200, "\xEF\xBB\xBF{}", "bad reply" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + (c.body ? c.body : "(none)"));
        // A std::string must not be built from a null pointer, so null becomes an empty optional
        // here.
        ReceivedReply reply { c.status, c.body ? std::optional<std::string>(c.body) : std::nullopt };
        EXPECT_EQ(describe(shared_signin::read_json_reply(reply)), c.expected);
    }
}

TEST(JsonReply, TicketMembers)
{
    // The shortest ticket accepted here has 16 bytes; 15 are refused. Length counts bytes, not
    // characters: the last case holds eight é of two bytes each, 16 in all, and passes.
    struct {
        std::string body;
        std::optional<std::string> ticket;
    } cases[] = {
        { R"({"ticket":"0123456789abcdef"})", "0123456789abcdef" },
        { R"({"ticket":"0123456789abcde"})", std::nullopt },
        { R"({"ticket":"0123456789abcdef","other":1})", "0123456789abcdef" },
        { R"({"ticket":1234567890123456789})", std::nullopt },
        { R"({"tickets":"0123456789abcdef"})", std::nullopt },
        { R"(["0123456789abcdef"])", std::nullopt },
        { R"({"ticket":"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"})", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto ticket = shared_signin::ticket_from_reply(nlohmann::json::parse(c.body));
        // Ends the whole test on a mismatch, so neither side is dereferenced without a value.
        ASSERT_EQ(ticket.has_value(), c.ticket.has_value());
        if (ticket)
            EXPECT_EQ(*ticket, *c.ticket);
        else
            EXPECT_EQ(ticket.error(), ReplyError::BadReply);
    }
}

TEST(JsonReply, SessionMembers)
{
    // A refresh reply needs just the two token strings, while an exchange also needs a user object
    // whose id is a string. With the id 7 the exchange fails and the refresh passes.
    struct {
        std::string body;
        bool exchange_ok;
        bool refresh_ok;
    } cases[] = {
        { R"({"user":{"id":"u1"},"token":"at","refreshToken":"rt"})", true, true },
        { R"({"user":{"id":"u1"},"token":"","refreshToken":""})", true, true },
        { R"({"user":{"id":""},"token":"at","refreshToken":"rt"})", false, true },
        { R"({"user":{"id":7},"token":"at","refreshToken":"rt"})", false, true },
        { R"({"user":"u1","token":"at","refreshToken":"rt"})", false, true },
        { R"({"user":{"id":"u1"},"refreshToken":"rt"})", false, false },
        { R"({"user":{"id":"u1"},"token":"at"})", false, false },
        { R"({"user":{"id":"u1"},"token":"at","refreshToken":null})", false, false },
        { R"({"token":"at","refreshToken":"rt"})", false, true },
        { R"([])", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto value = nlohmann::json::parse(c.body);
        EXPECT_EQ(shared_signin::client_session_from_reply(value).has_value(), c.exchange_ok);
        EXPECT_EQ(shared_signin::refreshed_session_from_reply(value).has_value(), c.refresh_ok);
    }
    auto session = shared_signin::client_session_from_reply(
        nlohmann::json::parse(R"({"user":{"id":"u1","name":"N"},"token":"at","refreshToken":"rt"})"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->user_id, "u1");
    EXPECT_EQ(session->access_token, "at");
    EXPECT_EQ(session->refresh_token, "rt");
}

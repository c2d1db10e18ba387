/*
 * Checks how a received HTTP reply becomes a JSON value, and how that value becomes a ticket or a
 * session. The status is judged first, then the body has to be exactly one JSON value of limited
 * depth, and only then are members looked up. The member tests parse their JSON directly, so they
 * exercise the extraction step without the reply checks before it. Rows pair an input with its
 * outcome, and a trace names the row that failed.
 */
#include "shared-signin/src/net/json_reply.h"
#include "shared-signin/src/net/signin_calls.h"
#include "tests/shared-signin/reply_words.h"

#include <gtest/gtest.h>

using shared_signin::ReceivedReply;
using shared_signin::ReplyError;

namespace {

// Folds value and error into one string, so that a row can state either outcome. The dump is
// compact, which is why a body of " \n[1] \r\n" is expected as "json [1]".
std::string describe(const std::expected<nlohmann::json, ReplyError>& result)
{
    return result ? "json " + result->dump() : signin_test::reply_word(result.error());
}

} // namespace

TEST(JsonReply, StatusAndBody)
{
    // The status outranks the body: a 403 or a 500 carrying a good ticket still fails. 401 and 403
    // mean refused, anything else outside 200 to 299 means unavailable, and a bad reply is
    // reported only within that range. The JSON library would skip a leading byte order mark by
    // itself, yet here it makes the reply bad.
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
        // A null body becomes an empty optional, distinct from the empty text "", and is never
        // passed to the string constructor, which may not take null.
        ReceivedReply reply { c.status, c.body ? std::optional<std::string>(c.body) : std::nullopt };
        EXPECT_EQ(describe(shared_signin::read_json_reply(reply)), c.expected);
    }
}

TEST(JsonReply, TicketMembers)
{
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
        { R"({"ticket":"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"})",
            "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto ticket = shared_signin::ticket_from_reply(nlohmann::json::parse(c.body));
        // Stops the test on a mismatch, because the comparison below reads both optionals and
        // neither may be empty there.
        ASSERT_EQ(ticket.has_value(), c.ticket.has_value());
        if (ticket)
            EXPECT_EQ(*ticket, *c.ticket);
        else
            EXPECT_EQ(ticket.error(), ReplyError::BadReply);
    }
}

TEST(JsonReply, SessionMembers)
{
    // Both readers need the two tokens as strings, though empty ones pass. Only the exchange also
    // needs a user with a non-empty string id, so a reply without "user" can refresh a session but
    // not start one.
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
    // The three values differ, so a mix-up between the tokens or the id would show.
    auto session = shared_signin::client_session_from_reply(
        nlohmann::json::parse(R"({"user":{"id":"u1","name":"N"},"token":"at","refreshToken":"rt"})"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->user_id, "u1");
    EXPECT_EQ(session->access_token, "at");
    EXPECT_EQ(session->refresh_token, "rt");
}

namespace {

std::string nested_arrays(std::size_t depth, std::string_view inner = "")
{
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// A depth of 2 gives {"a":{"a":1}}; the number inside adds no level.
std::string nested_objects(std::size_t depth)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += R"({"a":)";
    text += "1";
    return text + std::string(depth, '}');
}

} // namespace

// A reply nested deeper than any the platform sends is refused before any value is built, so a
// hostile peer cannot make a later walk over the value run out of stack.
TEST(JsonReply, RefusesValuesNestedTooDeep)
{
    // The limit is 128 open containers, arrays and objects counted alike: an object around 127
    // arrays passes, around 128 it fails. In the sibling rows the first 64 levels have closed
    // again before the second array opens, so the depth reached is 1 + 127 = 128, not 192.
    struct {
        std::string body;
        bool read;
    } cases[] = {
        { nested_arrays(1), true }, { nested_arrays(128), true }, { nested_arrays(129), false },
        { nested_objects(128), true }, { nested_objects(129), false },
        { R"({"ticket":"0123456789abcdef","x":)" + nested_arrays(127) + "}", true },
        { R"({"ticket":"0123456789abcdef","x":)" + nested_arrays(128) + "}", false },
        { "[" + nested_arrays(64) + "," + nested_arrays(127) + "]", true },
        { "[" + nested_arrays(64) + "," + nested_arrays(128) + "]", false }, { nested_arrays(10'000), false },
        { nested_objects(100'000), false }, { std::string(100'000, '['), false }, // never closed
    };
    for (const auto& c : cases) {
        // The trace is cut to 80 characters because the largest body here has 600,001 bytes.
        SCOPED_TRACE(c.body.substr(0, 80) + " (" + std::to_string(c.body.size()) + " bytes)");
        auto value = shared_signin::read_json_reply(ReceivedReply { 200, c.body });
        if (c.read)
            EXPECT_TRUE(value);
        else
            EXPECT_EQ(describe(value), "bad reply");
    }
}

// The whole body must be the one value: the JSON library would stop reading at a NUL byte.
TEST(JsonReply, BodyIsOneValueToItsLastByte)
{
    using namespace std::string_literals;
    // The "s" suffix keeps each literal's full length. Converted from a plain pointer, a body
    // would end at its first NUL, and the row with "garbage" would test just the valid object
    // before it.
    struct {
        std::string body;
        std::string expected;
    } cases[] = {
        { R"({"ticket":"0123456789abcdef"})"s, R"(json {"ticket":"0123456789abcdef"})" },
        { "{\"ticket\":\"0123456789abcdef\"}\0garbage"s, "bad reply" },
        { "{\"ticket\":\"0123456789abcdef\"}\0"s, "bad reply" },
        { "{\"ticket\":\"0123456789abcdef\"} \n\0{}"s, "bad reply" }, { "\0{}"s, "bad reply" },
        { "{\"ticket\":\"0123456789abcdef\0\"}"s, "bad reply" }, { "[1]\0]"s, "bad reply" },
        { "\"x\"\0"s, "bad reply" },
        { "{\"t\":\"\\u0000\"}"s, R"(json {"t":"\u0000"})" }, // an escaped NUL is a character like any
    };
    for (const auto& c : cases) {
        // Prints a NUL as a visible escape.
        SCOPED_TRACE(testing::PrintToString(c.body));
        EXPECT_EQ(describe(shared_signin::read_json_reply(ReceivedReply { 200, c.body })), c.expected);
    }
}

#include "shared-signin/src/net/signin_calls.h"
#include "tests/shared-signin/reply_words.h"
#include "tests/shared-signin/standin_fixture.h"

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <span>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

using shared_signin::ReplyError;

namespace {

class SigninCalls : public signin_test::StandinTest {
protected:
    std::expected<void, ReplyError> call(const std::string& endpoint)
    {
        auto client = make_client();
        auto& state = standin().signin_state();
        auto void_of = [](const auto& result) -> std::expected<void, ReplyError> {
            if (!result)
                return std::unexpected(result.error());
            return {};
        };
        if (endpoint == "ticket")
            return void_of(shared_signin::mint_ticket(client, state.issue_access_token("u1")));
        if (endpoint == "client-session")
            return void_of(shared_signin::exchange_ticket(client, state.issue_ticket("u1")));
        return void_of(shared_signin::refresh_session(client, state.issue_refresh_token("u1")));
    }

    struct FaultCase {
        std::string endpoint, fault, expected;
    };

    // Each case's fault switched on for its one call, which must end with the expected word.
    void expect_fault_words(std::span<const FaultCase> cases);
};

const char* word(const std::expected<void, ReplyError>& result)
{
    return result ? "done" : signin_test::reply_word(result.error());
}

void SigninCalls::expect_fault_words(std::span<const FaultCase> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint + " " + c.fault);
        standin().set_fault(c.endpoint, c.fault);
        EXPECT_STREQ(word(call(c.endpoint)), c.expected.c_str());
        standin().set_fault(c.endpoint, "");
    }
}

// A TCP socket bound to a free port of 127.0.0.1, whose address lands in `address`; -1 when
// none could be had.
int bound_loopback_socket(sockaddr_in& address)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd >= 0
        && (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0
            || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)) {
        close(fd);
        fd = -1;
    }
    return fd;
}

} // namespace

TEST_F(SigninCalls, RequestsAreExact)
{
    auto client = make_client();
    auto& state = standin().signin_state();
    std::string access_token = state.issue_access_token("user-1");
    auto ticket = shared_signin::mint_ticket(client, access_token);
    ASSERT_TRUE(ticket);
    auto session = shared_signin::exchange_ticket(client, *ticket);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->user_id, "user-1");
    EXPECT_FALSE(state.ticket_open(*ticket));
    auto refreshed = shared_signin::refresh_session(client, session->refresh_token);
    ASSERT_TRUE(refreshed);
    EXPECT_NE(refreshed->refresh_token, session->refresh_token);
    EXPECT_FALSE(state.user_of_refresh_token(session->refresh_token)); // spent by its use
    shared_signin::logout_everywhere(client, refreshed->refresh_token);
    EXPECT_FALSE(state.user_of_refresh_token(refreshed->refresh_token));

    auto requests = standin().requests();
    ASSERT_EQ(requests.size(), 4u);
    struct {
        std::string path, body, authorization;
    } expected[] = {
        { "/api/sso/ticket", R"({"panel":"veska-desktop"})", "Bearer " + access_token },
        { "/api/sso/client-session", R"({"ticket":")" + *ticket + R"("})", "" },
        { "/api/auth/refresh", R"({"refreshToken":")" + session->refresh_token + R"("})", "" },
        { "/api/auth/logout", R"({"everywhere":true,"refreshToken":")" + refreshed->refresh_token + R"("})",
            "" },
    };
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].path, expected[i].path);
        EXPECT_EQ(requests[i].body, expected[i].body);
        EXPECT_EQ(requests[i].header("Authorization"), expected[i].authorization);
        EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
        EXPECT_EQ(requests[i].header("User-Agent"), "KavelDesktop-Signin/0.1.0");
    }
}

TEST_F(SigninCalls, FaultsGiveTheirKind)
{
    const FaultCase cases[] = {
        { "ticket", "401", "refused" },
        { "ticket", "403", "refused" },
        { "ticket", "404", "unavailable" },
        { "ticket", "429", "unavailable" },
        { "ticket", "500", "unavailable" },
        { "ticket", "non-json", "bad reply" },
        { "ticket", "missing-member", "bad reply" },
        { "ticket", "mistyped-member", "bad reply" },
        { "ticket", "short-ticket", "bad reply" },
        { "ticket", "drop", "unavailable" },
        { "client-session", "401", "refused" },
        { "client-session", "403", "refused" },
        { "client-session", "500", "unavailable" },
        { "client-session", "non-json", "bad reply" },
        { "client-session", "missing-member", "bad reply" },
        { "client-session", "mistyped-member", "bad reply" },
        { "client-session", "empty-user-id", "bad reply" },
        { "client-session", "empty-token", "done" },
        { "client-session", "drop", "unavailable" },
        { "refresh", "401", "refused" },
        { "refresh", "429", "unavailable" },
        { "refresh", "non-json", "bad reply" },
        { "refresh", "missing-member", "bad reply" },
        { "refresh", "mistyped-member", "bad reply" },
        { "refresh", "empty-token", "done" },
        { "refresh", "drop", "unavailable" },
    };
    expect_fault_words(cases);
}

TEST_F(SigninCalls, ADroppedCallIsSentOnlyOnce)
{
    // One client for two calls, as the sign-in start uses it: the second call's connection is cut
    // without a reply, and the platform must not see that request twice.
    auto client = make_client();
    auto& state = standin().signin_state();
    ASSERT_TRUE(shared_signin::refresh_session(client, state.issue_refresh_token("u1")));
    standin().clear_requests();
    standin().set_fault("ticket", "drop");
    auto minted = shared_signin::mint_ticket(client, state.issue_access_token("u1"));
    ASSERT_FALSE(minted);
    EXPECT_STREQ(signin_test::reply_word(minted.error()), "unavailable");
    EXPECT_EQ(standin().requests_to("/api/sso/ticket").size(), 1u);
}

TEST_F(SigninCalls, UnsendableRequestsAreUnavailable)
{
    auto client = make_client();
    std::string token = standin().signin_state().issue_access_token("u1");
    for (std::string bad :
        { token + "\r\nX-Injected: 1", token + "\n", std::string("a\0b", 3), token + "\x7f" }) {
        SCOPED_TRACE(bad);
        auto ticket = shared_signin::mint_ticket(client, bad);
        ASSERT_FALSE(ticket);
        EXPECT_EQ(ticket.error(), ReplyError::Unavailable);
    }
    EXPECT_TRUE(standin().requests().empty());
}

TEST_F(SigninCalls, UnreachableOrUntrustedPeerIsUnavailable)
{
    // A port that was bound for a moment and never listened on.
    sockaddr_in address;
    int probe = bound_loopback_socket(address);
    ASSERT_GE(probe, 0);
    int closed_port = ntohs(address.sin_port);
    close(probe);
    shared_signin::SigninHttpClient nowhere(
        "https://localhost:" + std::to_string(closed_port), shared_signin::signin_client_limits(), "");
    auto ticket = shared_signin::mint_ticket(nowhere, "token");
    ASSERT_FALSE(ticket);
    EXPECT_EQ(ticket.error(), ReplyError::Unavailable);

    shared_signin::SigninHttpClient untrusting(standin().origin(), shared_signin::signin_client_limits(), "");
    auto untrusted
        = shared_signin::mint_ticket(untrusting, standin().signin_state().issue_access_token("u1"));
    ASSERT_FALSE(untrusted);
    EXPECT_EQ(untrusted.error(), ReplyError::Unavailable);
    EXPECT_TRUE(standin().requests().empty());
}

// The stand-in answers such requests in full after 12 seconds; only the client's own limits
// (8 s for the headers, 8 s more for the body) turn them into failures, each when it runs out.
TEST_F(SigninCalls, SlowHeadersAreUnavailable)
{
    standin().set_fault("ticket", "slow-headers");
    auto client = make_client();
    std::string token = standin().signin_state().issue_access_token("u1");
    auto start = std::chrono::steady_clock::now();
    auto ticket = shared_signin::mint_ticket(client, token);
    auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(ticket);
    EXPECT_EQ(ticket.error(), ReplyError::Unavailable);
    EXPECT_GE(waited, 7800ms);
    EXPECT_LE(waited, 9500ms);
}

TEST_F(SigninCalls, SlowBodyIsABadReply)
{
    standin().set_fault("client-session", "slow-body");
    auto client = make_client();
    std::string ticket = standin().signin_state().issue_ticket("u1");
    auto start = std::chrono::steady_clock::now();
    auto session = shared_signin::exchange_ticket(client, ticket);
    auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error(), ReplyError::BadReply);
    // The headers come at once; the body's own 8 seconds count from them.
    EXPECT_GE(waited, 7800ms);
    EXPECT_LE(waited, 9500ms);
}

// A peer whose accept queue is full: the kernel drops every further handshake, so the connection
// never opens. Nothing leaves the machine, and the client gives up when its 4 seconds run out,
// well before the 8 seconds that the headers would have.
TEST_F(SigninCalls, AConnectionThatNeverOpensIsGivenUpAfterFourSeconds)
{
    sockaddr_in address;
    int listener = bound_loopback_socket(address);
    ASSERT_GE(listener, 0);
    // A backlog of 0 holds one connection that is never accepted; the fillers take it.
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    std::this_thread::sleep_for(100ms);

    shared_signin::SigninHttpClient never_open("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)),
        shared_signin::signin_client_limits(), "");
    auto start = std::chrono::steady_clock::now();
    auto ticket = shared_signin::mint_ticket(never_open, "token");
    auto waited = std::chrono::steady_clock::now() - start;
    for (int fd : fillers)
        close(fd);
    close(listener);
    ASSERT_FALSE(ticket);
    EXPECT_EQ(ticket.error(), ReplyError::Unavailable);
    EXPECT_GE(waited, 3800ms);
    EXPECT_LE(waited, 5500ms);
}

// A reply that is more than one JSON value, or one nested beyond the readers' limit, is no
// reply, however good the value it starts with.
TEST_F(SigninCalls, TrailingBytesOrDeepNestingMakeABadReply)
{
    const FaultCase cases[] = {
        { "ticket", "trailing-nul", "bad reply" },
        { "client-session", "trailing-nul", "bad reply" },
        { "refresh", "trailing-nul", "bad reply" },
        { "ticket", "deep-member", "bad reply" },
        { "client-session", "deep-member", "bad reply" },
        { "refresh", "deep-member", "bad reply" },
    };
    expect_fault_words(cases);
}

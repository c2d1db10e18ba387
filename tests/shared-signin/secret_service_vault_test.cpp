#include "platform/vault/vault.h"
#include "shared-signin/src/store/device_lock.h"
#include "shared-signin/src/store/signed_out_marker.h"
#include "tests/shared-signin/vault_fixture.h"

#include <regex>

using namespace std::chrono_literals;

namespace {

// Plants and checks entries under the key that signin() reads. A failed ASSERT in one of these
// helpers leaves just the helper, and the calling test runs on.
class SecretServiceVault : public signin_test::VaultTest {
protected:
    // The record another program finds, checked to be exactly the compact text of a valid
    // record for `user_id` whose refresh token the platform issued to that user.
    void expect_record_for(const std::string& user_id)
    {
        auto text = lookup();
        ASSERT_TRUE(text);
        std::smatch match;
        // regex_match must cover the whole text, so a space, another member order or an extra
        // member fails here.
        ASSERT_TRUE(std::regex_match(*text, match,
            std::regex(
                R"re(\{"v":1,"user_id":"([^"]+)","refresh_token":"([^"]+)","updated_at":([0-9]+)\})re")))
            << *text;
        EXPECT_EQ(match[1].str(), user_id);
        EXPECT_EQ(standin().signin_state().user_of_refresh_token(match[2].str()), user_id);
        auto record = shared_signin::read_shared_record(signin());
        ASSERT_TRUE(record && *record);
        // Writing the parsed record out again must give the same bytes, which also shows that
        // updated_at came through the reader.
        EXPECT_EQ(shared_signin::shared_record_json(**record), *text);
    }

    void store_raw(const std::string& text)
    {
        auto entry = platform::open_vault_entry(m_service, "shared");
        ASSERT_TRUE(entry);
        ASSERT_TRUE((*entry)->write_secret(text));
    }

    // Stores exactly these bytes, NUL included, through another vault client.
    void store_bytes(const std::string& secret)
    {
        std::string escaped; // octal escapes, which printf turns back into the bytes
        // A process argument ends at its first NUL, so the raw bytes could not be handed to sh.
        // Byte 0 becomes \000 and 0xFF becomes \377; the fixed three digits keep a digit that
        // follows out of the escape.
        for (unsigned char byte : secret) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            escaped += octal;
        }
        // sh -c passes the arguments after the script as $0 and $1. The escaped text is printf's
        // format because escapes are expanded there; behind '%s' the backslashes would be stored
        // as they are.
        auto stored = test_support::run_process(
            { "sh", "-c", "printf \"$0\" | secret-tool store --label=other service \"$1\" account shared",
                escaped, m_service });
        ASSERT_EQ(stored.exit_code, 0) << stored.err;
    }
};

} // namespace

TEST_F(SecretServiceVault, MintAndAdoptWriteTheExactRecord)
{
    // Both captures are ended before the first ASSERT, so a failed mint cannot leave the output
    // captured.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto minted = signin().mint(standin().signin_state().issue_access_token("user-1"));
    std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    ASSERT_TRUE(minted) << minted.error().word();
    EXPECT_EQ(printed, "");
    expect_record_for("user-1");
    EXPECT_FALSE(lock_file_exists());

    // Adopting replaces the record whole.
    auto adopted = signin().adopt(standin().signin_state().issue_ticket("user_2"));
    ASSERT_TRUE(adopted) << adopted.error().word();
    expect_record_for("user_2");
    EXPECT_FALSE(lock_file_exists());
}

TEST_F(SecretServiceVault, TokenIsSentAsGiven)
{
    std::string token = standin().signin_state().issue_access_token("u1");
    ASSERT_TRUE(signin().mint("  " + token));
    auto tickets = standin().requests_to("/api/sso/ticket");
    ASSERT_EQ(tickets.size(), 1u);
    // Three spaces: one follows the scheme and two belong to the token, so mint does not trim what
    // it sends.
    EXPECT_EQ(tickets[0].header("Authorization"), "Bearer   " + token);
}

TEST_F(SecretServiceVault, EveryFailureHasItsWordAndLeavesTheRecord)
{
    ASSERT_TRUE(signin().mint(standin().signin_state().issue_access_token("keeper")));
    const auto kept = lookup();
    ASSERT_TRUE(kept);
    auto& state = standin().signin_state();

    enum class Operation { Mint, Adopt };
    struct Case {
        const char* name;
        Operation operation;
        std::string endpoint, fault;
        std::string expected;
        std::string user_id;
        std::string given; // replaces the issued token or ticket when not empty
        bool hold_lock;
    };
    // mint asks for a ticket and then exchanges it, so a client-session fault strikes its second
    // request. The dotted user ids meet no fault at the platform, but the dot is outside the
    // record's rules and the word is no-vault. E3 80 80 is an ideographic space, so blank means
    // more than ASCII white space.
    Case cases[] = {
        { "blank token", Operation::Mint, "", "", "bad-token", "u1", " \t\xE3\x80\x80", false },
        { "blank ticket", Operation::Adopt, "", "", "bad-ticket", "u1", "\n ", false },
        { "lock held", Operation::Mint, "", "", "busy", "u1", "", true },
        { "lock held, adopt", Operation::Adopt, "", "", "busy", "u1", "", true },
        { "ticket 401", Operation::Mint, "ticket", "401", "refused", "u1", "", false },
        { "ticket 403", Operation::Mint, "ticket", "403", "refused", "u1", "", false },
        { "ticket 404", Operation::Mint, "ticket", "404", "unavailable", "u1", "", false },
        { "ticket 429", Operation::Mint, "ticket", "429", "unavailable", "u1", "", false },
        { "ticket 500", Operation::Mint, "ticket", "500", "unavailable", "u1", "", false },
        { "ticket dropped", Operation::Mint, "ticket", "drop", "unavailable", "u1", "", false },
        { "ticket html", Operation::Mint, "ticket", "non-json", "bad-reply", "u1", "", false },
        { "ticket of 15 bytes", Operation::Mint, "ticket", "short-ticket", "bad-reply", "u1", "", false },
        { "ticket missing", Operation::Mint, "ticket", "missing-member", "bad-reply", "u1", "", false },
        { "exchange 401 after mint", Operation::Mint, "client-session", "401", "refused", "u1", "", false },
        { "exchange mistyped after mint", Operation::Mint, "client-session", "mistyped-member", "bad-reply",
            "u1", "", false },
        { "exchange 403", Operation::Adopt, "client-session", "403", "refused", "u1", "", false },
        { "exchange 500", Operation::Adopt, "client-session", "500", "unavailable", "u1", "", false },
        { "exchange dropped", Operation::Adopt, "client-session", "drop", "unavailable", "u1", "", false },
        { "exchange html", Operation::Adopt, "client-session", "non-json", "bad-reply", "u1", "", false },
        { "exchange missing", Operation::Adopt, "client-session", "missing-member", "bad-reply", "u1", "",
            false },
        { "exchange empty user id", Operation::Adopt, "client-session", "empty-user-id", "bad-reply", "u1",
            "", false },
        { "user id with a dot", Operation::Adopt, "", "", "no-vault", "user.name", "", false },
        { "user id with a dot, mint", Operation::Mint, "", "", "no-vault", "user.name", "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin().clear_requests();
        if (!c.endpoint.empty())
            standin().set_fault(c.endpoint, c.fault);
        // Declared outside the if so that the lock lives until held.reset(); inside the block it
        // would be free again before the call under test.
        std::optional<shared_signin::DeviceLock> held;
        if (c.hold_lock) {
            auto lock = shared_signin::acquire_device_lock(m_state, 0s);
            ASSERT_TRUE(lock);
            held.emplace(std::move(*lock));
        }
        // The lock cases can end only when the wait runs out, so their handle gets 200 ms in place
        // of 3 s.
        auto handle = signin(c.hold_lock ? 200ms : 3s);
        std::string given = !c.given.empty() ? c.given
            : c.operation == Operation::Mint ? state.issue_access_token(c.user_id)
                                             : state.issue_ticket(c.user_id);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        auto outcome = c.operation == Operation::Mint ? handle.mint(given) : handle.adopt(given);
        std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().word(), c.expected);
        EXPECT_EQ(printed, "");
        // These three words are decided before the platform is asked, so a busy adopt does not
        // spend its ticket.
        if (c.expected == "bad-token" || c.expected == "bad-ticket" || c.expected == "busy") {
            EXPECT_TRUE(standin().requests().empty());
        }
        EXPECT_EQ(lookup(), kept);
        // The test's own lock has to go first, or the next check would find its file.
        held.reset();
        EXPECT_FALSE(lock_file_exists());
        // A fault left on would strike later cases: a client-session one would hide the no-vault
        // word of the last two rows.
        if (!c.endpoint.empty())
            standin().set_fault(c.endpoint, "");
    }

    // With nothing listening, the calls fail at once and the lock is free again.
    shared_signin::SharedSignin nowhere { m_service, "shared", m_state, 3s,
        shared_signin::SigninHttpClient("https://localhost:1", shared_signin::signin_client_limits(), "") };
    auto unreachable = nowhere.mint("token-0123456789");
    ASSERT_FALSE(unreachable);
    EXPECT_EQ(unreachable.error().word(), "unavailable");
    EXPECT_FALSE(lock_file_exists());
    EXPECT_EQ(lookup(), kept);
}

TEST_F(SecretServiceVault, SignOutEverywhere)
{
    ASSERT_TRUE(signin().mint(standin().signin_state().issue_access_token("user-9")));
    // Read before the sign-out, because the checks below need the refresh token after the entry is
    // gone.
    auto record = shared_signin::read_shared_record(signin());
    ASSERT_TRUE(record && *record);
    standin().clear_requests();

    auto handle = signin();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto removed = shared_signin::sign_out_everywhere(handle);
    EXPECT_EQ(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(removed);
    // The outer value tells whether the sign-out succeeded, the inner one whether there was a
    // record to remove.
    EXPECT_TRUE(*removed);
    auto logouts = standin().requests_to("/api/auth/logout");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].body, R"({"everywhere":true,"refreshToken":")" + (*record)->refresh_token + R"("})");
    EXPECT_FALSE(standin().signin_state().user_of_refresh_token((*record)->refresh_token));
    EXPECT_FALSE(lookup());
    EXPECT_FALSE(lock_file_exists());
    int64_t first = shared_signin::read_signed_out_at(m_state);
    EXPECT_GT(first, 0);

    // No record: no platform call, the delete counts as done, and the marker still grows.
    standin().clear_requests();
    auto again = shared_signin::sign_out_everywhere(handle);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);
    EXPECT_TRUE(standin().requests().empty());
    // Greater and not equal, even if both sign-outs fall on the same tick of the clock.
    EXPECT_GT(shared_signin::read_signed_out_at(m_state), first);

    // A marker ahead of the clock goes up by one.
    shared_signin::write_signed_out_at(m_state, 99'999'999'999'999);
    ASSERT_TRUE(shared_signin::sign_out_everywhere(handle));
    // 99,999,999,999,999 + 1. Writing the plain clock time here would move the marker backwards.
    EXPECT_EQ(shared_signin::read_signed_out_at(m_state), 100'000'000'000'000);
}

TEST_F(SecretServiceVault, DamagedEntryReadsAsNoneAndIsDeletedWithoutACall)
{
    for (std::string damaged : { std::string("not json"),
             std::string(R"({"v":2,"user_id":"u1","refresh_token":"0123456789abcdef"})") }) {
        SCOPED_TRACE(damaged);
        store_raw(damaged);
        auto record = shared_signin::read_shared_record(signin());
        // A damaged entry is a successful read that found no record, unlike a locked vault, which
        // gives an error.
        ASSERT_TRUE(record);
        EXPECT_FALSE(*record);
        EXPECT_EQ(lookup(), damaged); // reading leaves it as it is
        standin().clear_requests();
        auto handle = signin();
        auto removed = shared_signin::sign_out_everywhere(handle);
        ASSERT_TRUE(removed);
        // False although an entry was deleted: the value speaks of records, and there was no
        // readable one.
        EXPECT_FALSE(*removed);
        EXPECT_TRUE(standin().requests().empty());
        EXPECT_FALSE(lookup());
    }
}

// A secret that is no text, or that holds a NUL byte, is a damaged entry like any text that is
// no record: it reads as none, and a sign-out (the library's, and the program's mode) deletes it
// without asking the platform. The bytes are stored by another vault client, as another program
// would leave them.
TEST_F(SecretServiceVault, SecretThatIsNoTextIsADamagedEntry)
{
    using namespace std::string_literals;
    // Valid as it stands, since updated_at may be missing, so the bytes added below are the one
    // cause of damage. Two rows swap the closing brace for a further member with broken UTF-8.
    const std::string record = R"({"v":1,"user_id":"u1","refresh_token":"0123456789abcdef"})";
    // The s suffix keeps a NUL inside a literal; without it the second row would hold just the
    // valid record.
    struct {
        std::string name;
        std::string secret;
    } cases[] = {
        { "UTF-16 mark and braces", "\xFF\xFE{}"s },
        { "record, NUL, junk", record + "\0garbage"s },
        { "NUL alone", "\0"s },
        { "NUL in the refresh token",
            R"({"v":1,"user_id":"u1","refresh_token":"0123456789ab)" + "\0"s + R"(cdef"})" },
        { "lone continuation byte in a member", record.substr(0, record.size() - 1) + ",\"x\":\"\x80\"}" },
        { "overlong slash", record.substr(0, record.size() - 1) + ",\"x\":\"\xC0\xAF\"}" },
        { "record cut inside a character", record + "\xE2\x82"s },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_bytes(c.secret);
        // Makes sure that the bytes arrived whole. A store that cut them at the NUL would leave a
        // valid record in the second row.
        ASSERT_EQ(lookup(), c.secret);

        auto read = shared_signin::read_shared_record(signin());
        ASSERT_TRUE(read) << read.error().text;
        EXPECT_FALSE(*read);
        auto handle = signin();
        auto removed = shared_signin::sign_out_everywhere(handle);
        ASSERT_TRUE(removed) << removed.error().word();
        EXPECT_FALSE(*removed);
        EXPECT_FALSE(lookup());
        EXPECT_TRUE(marker_exists());

        // The sign-out above deleted the entry, so the program's mode needs a fresh one.
        store_bytes(c.secret);
        auto mode = test_support::run_process(
            { test_support::build_folder() + "/kavel-worldloom-test", "--kavel-signout" },
            program_environment());
        EXPECT_EQ(mode.exit_code, 0);
        EXPECT_EQ(mode.out, "shared sign-in: signed out (no record)\n");
        EXPECT_EQ(mode.err, "");
        EXPECT_FALSE(lookup());
        // Nothing in this test clears the request log, so this covers the library's sign-out and
        // the program's, here and in the cases before.
        EXPECT_TRUE(standin().requests().empty());
    }
}

TEST_F(SecretServiceVault, ReadsWhatAnotherProgramStored)
{
    // Both stored forms as another program might leave them, through another vault client.
    std::string token = "0123456789abcdef+/=";
    for (std::string text : { R"({"refresh_token":")" + token + R"(","user_id":"u1","v":1,"note":"x"})",
             R"([1,"u1",")" + token + R"("])" }) {
        SCOPED_TRACE(text);
        auto stored = test_support::run_process({ "sh", "-c",
            "printf '%s' \"$0\" | secret-tool store --label=other service \"$1\" account shared", text,
            m_service });
        ASSERT_EQ(stored.exit_code, 0) << stored.err;
        auto record = shared_signin::read_shared_record(signin());
        ASSERT_TRUE(record && *record);
        EXPECT_EQ((*record)->user_id, "u1");
        EXPECT_EQ((*record)->refresh_token, token);
        // 0 stands for a missing updated_at; the entry still counts as a record.
        EXPECT_EQ((*record)->updated_at, 0);
    }
}

// The shared sign-in start against a real Secret Service and the platform stand-in: what it
// leaves in the vault for each way the platform answers, the one line it logs, and the stamp.

#include "shared-signin/src/store/signed_out_marker.h"
#include "shared-signin/src/url/handoff_url.h"
#include "src/signin/shared_session_start.h"
#include "src/signin/signed_out_stamp.h"
#include "tests/shared-signin/lock_files.h"
#include "tests/signin/captured_stderr.h"
#include "tests/signin/signin_world.h"

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using shell_signin_test::SigninWorldTest;

// What the vault holds before the start: nothing, text that does not parse as a record, or a good
// record.
enum class Seed { None, Damaged, Valid };
// What the vault must hold afterwards. Unchanged means the seeded refresh token is still there;
// Rotated means the one from the refresh reply has replaced it.
enum class VaultAfter { Empty, Damaged, Unchanged, Rotated };

constexpr std::string_view refresh_path = "/api/auth/refresh";
constexpr std::string_view ticket_path = "/api/sso/ticket";
// The closing brace is left out, so this is not valid JSON although its members look right.
constexpr std::string_view damaged_text = R"({"v":1,"user_id":"u-start")";

class SharedSessionStart : public SigninWorldTest {
protected:
    std::string panel_address() { return standin().origin() + "/app/probe?a=1&b=/c#top"; }
};

TEST_F(SharedSessionStart, EachOutcomeOfThePlatform)
{
    // The vault column follows from how far the start got. A refusal at either step empties it.
    // Other failures keep the latest good record: the old one if the refresh failed, the rotated
    // one if the mint did, because the rotated record is stored before the ticket is asked for.
    struct {
        const char* name;
        Seed seed;
        const char* endpoint;
        const char* fault;
        bool lock_held;
        std::optional<std::string_view> word; // none: the hand-off address
        VaultAfter vault;
        std::vector<std::string_view> calls;
    } cases[] = {
        { "no record", Seed::None, "", "", false, "no-record", VaultAfter::Empty, {} },
        { "damaged record", Seed::Damaged, "", "", false, "no-record", VaultAfter::Damaged, {} },
        { "refresh 401", Seed::Valid, "refresh", "401", false, "refused", VaultAfter::Empty,
            { refresh_path } },
        { "refresh 403", Seed::Valid, "refresh", "403", false, "refused", VaultAfter::Empty,
            { refresh_path } },
        { "refresh 500", Seed::Valid, "refresh", "500", false, "offline", VaultAfter::Unchanged,
            { refresh_path } },
        { "refresh dropped", Seed::Valid, "refresh", "drop", false, "offline", VaultAfter::Unchanged,
            { refresh_path } },
        { "refresh without a refresh token", Seed::Valid, "refresh", "mistyped-member", false, "offline",
            VaultAfter::Unchanged, { refresh_path } },
        // The rotated record would be invalid: the vault keeps the old one.
        { "refresh with a refresh token no record may hold", Seed::Valid, "refresh", "short-refresh-token",
            false, "no-vault", VaultAfter::Unchanged, { refresh_path } },
        { "mint 403", Seed::Valid, "ticket", "403", false, "refused", VaultAfter::Empty,
            { refresh_path, ticket_path } },
        { "mint dropped", Seed::Valid, "ticket", "drop", false, "offline", VaultAfter::Rotated,
            { refresh_path, ticket_path } },
        { "mint with a short ticket", Seed::Valid, "ticket", "short-ticket", false, "offline",
            VaultAfter::Rotated, { refresh_path, ticket_path } },
        { "lock held elsewhere", Seed::Valid, "", "", true, "busy", VaultAfter::Unchanged, {} },
        { "hand-off", Seed::Valid, "", "", false, std::nullopt, VaultAfter::Rotated,
            { refresh_path, ticket_path } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already called SetUp once for the whole test; this call prepares each row
        // anew. The exact comparison of calls below needs a request log without the previous row's
        // calls.
        SetUp();
        // State files must not pass from row to row: the lock file planted for "lock held
        // elsewhere" would otherwise be in the way of the "hand-off" row after it. The marker is
        // written further down because this would delete it.
        std::filesystem::remove_all(m_state);
        std::string seeded_token;
        if (c.seed == Seed::Valid) {
            seeded_token = seed_record("u-start");
        } else if (c.seed == Seed::Damaged) {
            ASSERT_TRUE(shared_signin::write_vault_record(signin(), damaged_text));
        }
        if (*c.endpoint)
            standin().set_fault(c.endpoint, c.fault);
        if (c.lock_held)
            signin_test::plant_lock_file(m_state, 1s);
        shared_signin::write_signed_out_at(m_state, 4242);
        // This value is shared by the whole process and outlives a row. Starting from -1 shows
        // that the 4242 found later was read from the marker during this start.
        shell::LAST_SEEN_SIGNED_OUT_AT = -1;

        // Capturing starts right before the call and is read right after it, since the log is
        // compared as a whole and a stray line would fail the row.
        CapturedStderr captured;
        auto address = shell::resume_shared_session(panel_address());
        std::string log = captured.text();

        // A sign-out made before this launch counts as seen, whatever the outcome.
        EXPECT_EQ(shell::LAST_SEEN_SIGNED_OUT_AT.load(), 4242);
        std::vector<std::string> expected_calls(c.calls.begin(), c.calls.end());
        // A connection that the client reused and that dies without a reply is tried once more
        // on a fresh one, so a dropped call may arrive twice in a row.
        auto calls = paths_called();
        // Only neighbours are merged: refresh, refresh, ticket becomes refresh, ticket, while
        // refresh, ticket, refresh would still fail the comparison.
        calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
        EXPECT_EQ(calls, expected_calls);
        // The start must remove the lock file it made itself, and must leave one that belongs to
        // another holder.
        EXPECT_EQ(std::filesystem::exists(m_state / "device.lock"), c.lock_held);

        if (c.word) {
            EXPECT_FALSE(address) << *address;
            EXPECT_EQ(log, "[kavel-signin] start: own sign-in (" + std::string(*c.word) + ")\n");
        } else {
            ASSERT_TRUE(address);
            EXPECT_EQ(log, "[kavel-signin] start: shared session → ticket hand-off\n");
            std::string prefix = standin().origin() + "/api/sso/session?ticket=";
            // The panel address as one query value. Unescaped, its & would end the value after a=1
            // and its # would cut off the rest as a fragment.
            std::string next = "&next=%2Fapp%2Fprobe%3Fa%3D1%26b%3D%2Fc%23top";
            // The ticket is cut out by the lengths of both ends, so both must be present before
            // substr runs.
            ASSERT_TRUE(address->starts_with(prefix) && address->ends_with(next)) << *address;
            std::string ticket
                = address->substr(prefix.size(), address->size() - prefix.size() - next.size());
            EXPECT_EQ(standin().signin_state().take_ticket(ticket), "u-start");
            // The ticket was minted with the access token of the refresh reply.
            auto mint = standin().requests_to(std::string(ticket_path));
            // Merged repeats would hide a second mint in the list above, so the requests are
            // counted here.
            ASSERT_EQ(mint.size(), 1u);
            // Skips the seven characters of "Bearer " to leave the bare access token.
            EXPECT_EQ(
                standin().signin_state().user_of_access_token(mint[0].header("Authorization").substr(7)),
                "u-start");
        }

        auto stored = stored_record();
        switch (c.vault) {
        case VaultAfter::Empty:
            EXPECT_FALSE(stored);
            break;
        case VaultAfter::Damaged:
            // A damaged entry reads as no record and stays as it was.
            EXPECT_FALSE(stored);
            EXPECT_EQ(raw_secret(), damaged_text);
            break;
        case VaultAfter::Unchanged:
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->refresh_token, seeded_token);
            break;
        case VaultAfter::Rotated:
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->user_id, "u-start");
            EXPECT_NE(stored->refresh_token, seeded_token);
            // A different token is not enough: it must be one that the platform gave to this user.
            EXPECT_EQ(standin().signin_state().user_of_refresh_token(stored->refresh_token), "u-start");
            EXPECT_GT(stored->updated_at, 0);
            break;
        }
    }
}

// With the switch off, the start must return before it reads the marker, calls the platform or
// changes the vault. Each of these is checked on its own, with a valid record and a marker in
// place that an enabled start would act on.
TEST_F(SharedSessionStart, OffTouchesNothing)
{
    for (const char* value : { "0", " 0 ", "\t0\n", "\u00a00\u3000" }) {
        SCOPED_TRACE(testing::PrintToString(value));
        SetUp();
        std::string token = seed_record("u-off");
        shared_signin::write_signed_out_at(m_state, 4242);
        shell::LAST_SEEN_SIGNED_OUT_AT = -1;
        setenv("KAVEL_SHARED_SIGNIN", value, 1);
        EXPECT_FALSE(shell::shared_signin_enabled());

        CapturedStderr captured;
        EXPECT_FALSE(shell::resume_shared_session(panel_address()));
        EXPECT_EQ(captured.text(), "[kavel-signin] start: off\n");
        // Still the value set above: an enabled start would have put 4242 here.
        EXPECT_EQ(shell::LAST_SEEN_SIGNED_OUT_AT.load(), -1);
        EXPECT_TRUE(standin().requests().empty());
        auto stored = stored_record();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->refresh_token, token);
    }
}

TEST(SharedSigninSwitch, OffOnlyForATrimmedZero)
{
    // Blanks are trimmed at the ends only, and what remains must be exactly one zero, so "00" and
    // "0 0" leave sign-in on. The byte \xff is no blank and stays. Its literal is split because a
    // hex escape would otherwise take in the following 0 as a further digit.
    struct {
        std::optional<std::string> value;
        bool enabled;
    } cases[] = {
        { std::nullopt, true },
        { "", true },
        { "0", false },
        { " 0 ", false },
        { "\r\n0\v", false },
        { "\u20280\u2029", false },
        { "00", true },
        { "no", true },
        { "false", true },
        { "1", true },
        { "0 0", true },
        { "\xff"
          "0",
            true },
    };
    for (const auto& c : cases) {
        // Prints control characters as escapes, so that a failing row can be told from the others.
        SCOPED_TRACE(testing::PrintToString(c.value));
        if (c.value)
            setenv("KAVEL_SHARED_SIGNIN", c.value->c_str(), 1);
        else
            unsetenv("KAVEL_SHARED_SIGNIN");
        EXPECT_EQ(shell::shared_signin_enabled(), c.enabled);
        // Read afresh: the same question after a change gets the new answer.
        setenv("KAVEL_SHARED_SIGNIN", "0", 1);
        EXPECT_FALSE(shell::shared_signin_enabled());
    }
    // The environment belongs to the process, and the loop leaves the switch at "0"; without this,
    // later tests would start with sign-in off.
    unsetenv("KAVEL_SHARED_SIGNIN");
}

} // namespace

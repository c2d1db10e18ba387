#pragma once

// One run of the shell program with shared sign-in: the private world of the end-to-end tests,
// plus this test's Secret Service (the test runs inside it), a sign-in state folder of its own,
// the shell's standard output kept in a file, and every credential the run met collected, so
// that the tests can show that none of them reached the shell's output.

#include "shared-signin/src/session/shared_signin.h"
#include "tests/support/shell_fixture.h"

#include <fstream>
#include <iterator>
#include <set>

class SigninShellFixture : public ShellFixture {
protected:
    // The switch as given; none leaves KAVEL_SHARED_SIGNIN unset.
    std::map<std::string, std::string> signin_environment(const std::optional<std::string>& shared_signin)
    {
        auto environment = world.environment();
        environment.erase("KAVEL_SHARED_SIGNIN");
        if (shared_signin)
            environment["KAVEL_SHARED_SIGNIN"] = *shared_signin;
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            environment["DBUS_SESSION_BUS_ADDRESS"] = bus;
        environment["KAVEL_SIGNIN_DIR"] = state_dir().string();
        return environment;
    }

    // Starts the shell's test variant with its standard output going to a file of the world.
    std::unique_ptr<ShellProcess> launch_signin(
        const std::vector<std::string>& arguments, const std::optional<std::string>& shared_signin)
    {
        std::vector<std::string> command { "-c", "out=$1; shift; exec \"$@\" >\"$out\"", "sh",
            stdout_file().string(), test_support::build_folder() + "/kavel-worldloom-test" };
        command.insert(command.end(), arguments.begin(), arguments.end());
        auto shell = ShellProcess::start("/bin/sh", command, signin_environment(shared_signin));
        EXPECT_TRUE(shell) << "the shell's test variant did not start";
        return shell;
    }

    std::filesystem::path state_dir() const { return world.root() / "signin-state"; }
    std::filesystem::path stdout_file() const { return world.root() / "shell.stdout"; }
    std::string standard_output() const
    {
        std::ifstream in(stdout_file());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string vault_service() { return world.environment().at("KAVEL_TEST_VAULT_SERVICE"); }
    shared_signin::SharedSignin vault()
    {
        return { vault_service(), "shared", state_dir(), std::chrono::seconds(3),
            shared_signin::SigninHttpClient(
                world.origin(), shared_signin::signin_client_limits(), world.standin().ca_file().string()) };
    }

    // A record in the vault as another of the maker's programs would have left it.
    void seed_record(const std::string& user_id)
    {
        std::string token = world.standin().signin_state().issue_refresh_token(user_id);
        auto record = shared_signin::make_shared_record(user_id, token);
        ASSERT_TRUE(record);
        ASSERT_TRUE(shared_signin::write_vault_record(vault(), shared_signin::shared_record_json(*record)));
        remember(token);
    }
    std::optional<shared_signin::SharedRecord> stored_record()
    {
        auto record = shared_signin::read_shared_record(vault());
        EXPECT_TRUE(record) << "the vault could not be read";
        if (record && *record)
            remember((*record)->refresh_token);
        return record ? *record : std::nullopt;
    }

    void remember(const std::string& secret) { m_secrets.insert(secret); }

    // Credentials as the page would hold them after its own sign-in, remembered as secrets.
    std::string page_access_token(const std::string& user_id)
    {
        std::string token = world.standin().signin_state().issue_access_token(user_id);
        remember(token);
        return token;
    }
    std::string page_ticket(const std::string& user_id)
    {
        std::string ticket = world.standin().signin_state().issue_ticket(user_id);
        remember(ticket);
        return ticket;
    }

    // Every credential seen so far, from the vault and from what the stand-in was sent, is
    // absent from everything in `outputs`.
    void expect_no_credential_in(const std::vector<std::string>& outputs)
    {
        for (const auto& request : world.standin().requests()) {
            if (auto bearer = request.header("Authorization"); bearer.starts_with("Bearer "))
                remember(bearer.substr(7));
            auto body = nlohmann::json::parse(request.body, nullptr, false);
            for (const char* member : { "ticket", "refreshToken" })
                if (body.is_object() && body.contains(member) && body[member].is_string())
                    remember(body[member].get<std::string>());
            if (auto at = request.query.find("ticket="); at != std::string::npos)
                remember(request.query.substr(at + 7, request.query.find('&', at) - at - 7));
            if (auto at = request.header("Cookie").find("kavel_session="); at != std::string::npos)
                remember(request.header("Cookie").substr(at + 14, 32));
        }
        ASSERT_FALSE(m_secrets.empty());
        for (const auto& secret : m_secrets)
            for (const auto& output : outputs)
                EXPECT_EQ(output.find(secret), std::string::npos) << "a credential was written out";
    }

    // The shell's sign-in lines, in order.
    static std::string signin_lines(const std::string& standard_error)
    {
        std::string lines;
        std::size_t start = 0;
        while (start < standard_error.size()) {
            std::size_t end = standard_error.find('\n', start);
            end = end == std::string::npos ? standard_error.size() : end + 1;
            if (standard_error.compare(start, 15, "[kavel-signin] ") == 0)
                lines.append(standard_error, start, end - start);
            start = end;
        }
        return lines;
    }

    // The calls' outcomes as the probe page reported them: {"value": ...} or {"error": ...}.
    nlohmann::json outcome_of(ShellProcess& shell, const std::string& tag)
    {
        auto r = report(shell, "call", tag);
        if (r.value("ok", false))
            return { { "value", r["value"] } };
        return { { "error", r.value("error", "<no report>") } };
    }

    std::set<std::string> m_secrets;
};

inline nlohmann::json resolved(nlohmann::json value)
{
    return { { "value", std::move(value) } };
}
inline nlohmann::json rejected(std::string text)
{
    return { { "error", std::move(text) } };
}
inline std::string calls_query(const nlohmann::json& calls)
{
    return "calls=" + query_value(calls.dump());
}

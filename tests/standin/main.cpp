// The stand-in as a program of its own, for trying the shell by hand against it:
//   kavel-standin [--port N] [--account EMAIL:PASSWORD]... [FOLDER]
// prints the origin and the certificate file to trust, one per line, and serves until it is
// stopped with SIGINT or SIGTERM (exit code 0). A command line it does not understand is
// answered on standard error with exit code 2; a server that cannot start ends with 1.

#include "tests/standin/standin.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <glib.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct GOptionContextFree {
    void operator()(GOptionContext* context) const { g_option_context_free(context); }
};

struct Account {
    std::string email;
    std::string password;
};

struct CommandLine {
    int port = 0;
    std::vector<Account> accounts;
    std::filesystem::path folder;
};

constexpr const char* description
    = "Serves the Kavel platform's sign-in API and the panel host's pages over HTTPS on 127.0.0.1,\n"
      "with a certificate made at start, for trying the shell by hand. It prints the origin and\n"
      "the certificate file to trust, one per line, and serves until Ctrl-C or SIGTERM. The test\n"
      "variant of the program reaches it with KAVEL_TEST_WEB_ORIGIN set to the origin and\n"
      "KAVEL_TEST_CA_FILE to the certificate file.\n"
      "\n"
      "FOLDER is where the certificate is written; it is made when missing. By default it is\n"
      "kavel-standin in the temporary folder. Accounts get the user ids u-1, u-2, ... in the\n"
      "order given.";

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "kavel-standin: %s\nTry \"kavel-standin --help\".\n", message.c_str());
    return 2;
}

// Main thread, before any other exists. The command line, or the message for a command line
// that cannot be used. --help prints the usage and ends the process with 0 inside the parse, as
// GLib's option parser does.
std::expected<CommandLine, std::string> read_command_line(int argc, char** argv)
{
    // Left as it is when the option is absent, so that "--port 0" can be refused.
    int port = -1;
    gchar** accounts = nullptr;
    gchar** rest = nullptr;
    GOptionEntry entries[] = {
        { "port", 0, 0, G_OPTION_ARG_INT, &port, "Listen on port N (1-65535) instead of a free one", "N" },
        { "account", 0, 0, G_OPTION_ARG_STRING_ARRAY, &accounts,
            "An account that can sign in; repeatable. The password is all after the first colon",
            "EMAIL:PASSWORD" },
        { G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &rest, nullptr, "[FOLDER]" },
        {},
    };
    std::unique_ptr<GOptionContext, GOptionContextFree> context(
        g_option_context_new("- the local Kavel platform stand-in"));
    g_option_context_add_main_entries(context.get(), entries, nullptr);
    g_option_context_set_description(context.get(), description);
    GError* error = nullptr;
    bool parsed = g_option_context_parse(context.get(), &argc, &argv, &error);
    std::unique_ptr<gchar*, decltype(&g_strfreev)> own_accounts(accounts, g_strfreev);
    std::unique_ptr<gchar*, decltype(&g_strfreev)> own_rest(rest, g_strfreev);
    if (!parsed) {
        std::string message = error->message;
        g_error_free(error);
        return std::unexpected(message);
    }

    CommandLine line;
    if (port != -1 && (port < 1 || port > 65535))
        return std::unexpected("the port must be a number from 1 to 65535, not " + std::to_string(port));
    line.port = port == -1 ? 0 : port;
    for (gchar** account = accounts; account && *account; ++account) {
        std::string_view text = *account;
        auto colon = text.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
            return std::unexpected(
                "an account is EMAIL:PASSWORD, both not empty: \"" + std::string(text) + "\"");
        line.accounts.push_back({ std::string(text.substr(0, colon)), std::string(text.substr(colon + 1)) });
    }
    std::size_t folders = rest ? g_strv_length(rest) : 0;
    if (folders > 1)
        return std::unexpected("one folder at most, not also \"" + std::string(rest[1]) + "\"");
    std::filesystem::path folder = folders == 1 ? std::filesystem::path(rest[0])
                                                : std::filesystem::temp_directory_path() / "kavel-standin";
    // The certificate's path is printed for another program to read, whose working folder may
    // differ from this one.
    std::error_code absolute_error;
    line.folder = std::filesystem::absolute(folder, absolute_error);
    if (absolute_error)
        return std::unexpected(
            "no absolute path for \"" + folder.string() + "\": " + absolute_error.message());
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    // GLib writes its usage and messages in the user's language and character set.
    setlocale(LC_ALL, "");
    auto line = read_command_line(argc, argv);
    if (!line)
        return usage_error(line.error());

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the server's threads exist, so that only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto standin = standin::Standin::start(line->folder, {}, line->port);
    if (!standin) {
        if (line->port)
            std::fprintf(stderr, "kavel-standin: could not start on port %d\n", line->port);
        else
            std::fprintf(stderr, "kavel-standin: could not start\n");
        return 1;
    }
    int user = 0;
    for (const auto& account : line->accounts)
        standin->signin_state().add_account(account.email, account.password, "u-" + std::to_string(++user));
    std::printf("%s\n%s\n", standin->origin().c_str(), standin->ca_file().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    return 0;
}

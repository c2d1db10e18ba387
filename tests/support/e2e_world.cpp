#include "tests/support/e2e_world.h"

#include <cstdlib>
#include <glib.h>
#include <sys/stat.h>

E2eWorld::E2eWorld()
{
    for (const char* folder : { "home", "config", "data", "cache", "state", "runtime" })
        std::filesystem::create_directories(root() / folder);
    // The XDG rules demand a runtime folder that only its owner can enter, while
    // create_directories leaves the mode to the umask.
    chmod((root() / "runtime").c_str(), 0700);
    m_standin = standin::Standin::start(
        root() / "standin", { panel_host, lookalike_prefix_host, lookalike_suffix_host, subdomain_host });
    // The main window's pages pass the sign-in wall unless a test asks for the platform's own
    // answer (no switch) or for a fault.
    if (m_standin)
        m_standin->set_fault("entitlements", "anyone");
}

std::string E2eWorld::origin(const std::string& host) const
{
    return "https://" + host + ":" + std::to_string(m_standin->port());
}

std::string E2eWorld::builtin_panel_address() const
{
    return origin() + "/app/worldloom?standalone=1&sv=1.1.0.17";
}

std::map<std::string, std::string> E2eWorld::environment() const
{
    // Starts from an empty map, so variables of the test's own process are not carried over unless
    // named here. The name of the root folder becomes part of the vault service's name, which
    // keeps it apart from that of other tests.
    std::map<std::string, std::string> environment {
        { "HOME", (root() / "home").string() },
        { "XDG_CONFIG_HOME", (root() / "config").string() },
        { "XDG_DATA_HOME", (root() / "data").string() },
        { "XDG_CACHE_HOME", (root() / "cache").string() },
        { "XDG_STATE_HOME", (root() / "state").string() },
        { "XDG_RUNTIME_DIR", (root() / "runtime").string() },
        { "PATH", m_programs.search_path() },
        { "LANG", "C.UTF-8" },
        { "LANGUAGE", "en" },
        { "KAVEL_TEST_WEB_ORIGIN", origin() },
        { "KAVEL_TEST_CA_FILE", m_standin->ca_file().string() },
        { "KAVEL_TEST_VAULT_SERVICE", "ir.kavel.desktop.signin.e2e." + root().filename().string() },
        { "KAVEL_SHARED_SIGNIN", "0" },
        // No session bus of the user's and no accessibility bus: the test's shell talks to nobody.
        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root() / "runtime" / "no-bus").string() },
        { "NO_AT_BRIDGE", "1" },
        { "GSETTINGS_BACKEND", "memory" },
    };
    // Copied only where set, so an unset variable does not turn into an empty one.
    for (const char* name : { "DISPLAY", "XAUTHORITY" })
        if (const char* value = std::getenv(name))
            environment[name] = value;
    return environment;
}

void E2eWorld::give_reg(const std::string& output)
{
    std::string log = m_programs.file("reg.log").string();
    // The script appends, so the log of several calls accumulates. "${NAME-<unset>}" tells an
    // unset variable from an empty one: the first logs "NAME=<unset>", the second "NAME=". The
    // output goes between single quotes and must not contain one itself; it is printed without a
    // newline at its end.
    m_programs.add("reg",
        "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"
        "  printf 'WEBKIT_DISABLE_DMABUF_RENDERER=%s\\n' \"${WEBKIT_DISABLE_DMABUF_RENDERER-<unset>}\"\n"
        "  printf 'WEBKIT_DISABLE_COMPOSITING_MODE=%s\\n' \"${WEBKIT_DISABLE_COMPOSITING_MODE-<unset>}\"\n"
        "} >> '"
            + log
            + "'\n"
              "printf '%s' '"
            + output + "'\n");
}

std::optional<nlohmann::json> E2eWorld::wait_for_report(
    const std::function<bool(const nlohmann::json&)>& match, std::chrono::milliseconds limit)
{
    std::optional<nlohmann::json> found;
    m_standin->wait_for_report(
        [&](const std::string& text) {
            // The false turns parse exceptions off, so a report that is not JSON is passed over
            // and the wait goes on.
            auto report = nlohmann::json::parse(text, nullptr, false);
            if (report.is_discarded() || !match(report))
                return false;
            found = std::move(report);
            return true;
        },
        limit);
    // Still empty if the limit ran out, because it is set only when a report matched.
    return found;
}

std::optional<nlohmann::json> E2eWorld::wait_for(
    const std::string& kind, const std::string& tag, std::chrono::milliseconds limit)
{
    return wait_for_report(
        [&](const nlohmann::json& report) {
            // A missing key reads as "", so a report without a tag matches only when no tag was
            // asked for.
            return report.value("kind", "") == kind && (tag.empty() || report.value("tag", "") == tag);
        },
        limit);
}

std::string with_query(const std::string& address, const std::string& query)
{
    return address.substr(0, address.find('?')) + "?" + query;
}

std::string query_value(const std::string& text)
{
    // No reserved characters are exempted and non-ASCII bytes are escaped too: "a b&c" becomes
    // "a%20b%26c". The result belongs to the caller and is freed once copied.
    gchar* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string value = escaped;
    g_free(escaped);
    return value;
}

#pragma once

// The private world of one end-to-end test: its own folders (home, data, cache, runtime), the
// local platform stand-in serving the panel host and its look-alikes, and a folder of stand-in
// system programs. Nothing is shared with another test, so tests may run side by side.

#include "tests/standin/standin.h"
#include "tests/support/fake_program_folder.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class E2eWorld {
public:
    // The panel host: GLib resolves every name under "localhost" to loopback, so this host and
    // its look-alikes below reach the stand-in without touching the system's resolver files.
    static constexpr const char* panel_host = "kavel.localhost";
    // A look-alike that merely ends with the panel host, and one that carries it as a prefix
    // label: neither is the panel host nor one of its subdomains.
    static constexpr const char* lookalike_prefix_host = "evilkavel.localhost";
    static constexpr const char* lookalike_suffix_host = "kavel.localhost.localhost";
    static constexpr const char* subdomain_host = "www.kavel.localhost";

    E2eWorld();
    E2eWorld(const E2eWorld&) = delete;
    E2eWorld& operator=(const E2eWorld&) = delete;

    standin::Standin& standin() { return *m_standin; }
    FakeProgramFolder& programs() { return m_programs; }
    const std::filesystem::path& root() const { return m_root.path(); }

    // "https://<host>:<port>" of the stand-in under `host`.
    std::string origin(const std::string& host = panel_host) const;
    std::string port_text() const { return std::to_string(m_standin->port()); }
    std::string builtin_panel_address() const;

    // The whole environment of a shell run: private folders, the stand-in's settings, shared
    // sign-in off (no vault is needed), the stand-in programs first on PATH, and this display.
    std::map<std::string, std::string> environment() const;

    // A `reg` on PATH that answers `output` and writes its arguments, one per line, and the two
    // web-engine switches as it inherited them into "reg.log".
    void give_reg(const std::string& output);
    std::string reg_log() const { return m_programs.read("reg.log"); }

    // The first report (a JSON object) that satisfies `match`, waiting for it if need be.
    std::optional<nlohmann::json> wait_for_report(const std::function<bool(const nlohmann::json&)>& match,
        std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The report of `kind` whose "tag" is `tag` (any tag when empty).
    std::optional<nlohmann::json> wait_for(const std::string& kind, const std::string& tag = "",
        std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    // In this order, so that the stand-in stops before its folder goes.
    test_support::TempFolder m_root { "kavel-e2e" };
    std::unique_ptr<standin::Standin> m_standin;
    FakeProgramFolder m_programs;
};

// `address` with `query` (already encoded) in place of its query.
std::string with_query(const std::string& address, const std::string& query);
// Percent-encodes a query value.
std::string query_value(const std::string& text);

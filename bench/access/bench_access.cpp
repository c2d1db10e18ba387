#include "config/build_access_rules.h"
#include "framework/access/access_check.h"

#include <benchmark/benchmark.h>

namespace {

using framework::access::CallOrigin;

const framework::access::AccessRules& rules()
{
    static const framework::access::AccessRules built = config::build_access_rules();
    return built;
}

void check(benchmark::State& state, std::string_view command, std::string_view window, CallOrigin origin)
{
    const framework::access::AccessRules& built = rules();
    for (auto _ : state) {
        auto result = framework::access::check_access(built, command, window, window, origin);
        benchmark::DoNotOptimize(result);
    }
}

// The panel page in the main window: the common case of every call.
void granted_remote(benchmark::State& state)
{
    check(state, "kavel_signin_state", "main", { CallOrigin::Kind::Remote, "https://kavel.ir" });
}

// The deepest grant: only the last entry, the maker's subdomains, matches.
void granted_remote_subdomain(benchmark::State& state)
{
    check(state, "plugin:window|is_maximized", "kavel-battle-7",
        { CallOrigin::Kind::Remote, "https://games.kavel.ir" });
}

void granted_local(benchmark::State& state)
{
    check(state, "plugin:window|title", "main", { CallOrigin::Kind::Local, "" });
}

// A name outside the allow-list ends at the lookup.
void refused_unknown_command(benchmark::State& state)
{
    check(state, "plugin:window|set_size", "main", { CallOrigin::Kind::Remote, "https://kavel.ir" });
}

// A listed name from a window the rules do not name: every entry is tried and fails.
void refused_window(benchmark::State& state)
{
    check(state, "kavel_signin_state", "kavel-game", { CallOrigin::Kind::Remote, "https://kavel.ir" });
}

BENCHMARK(granted_remote);
BENCHMARK(granted_remote_subdomain);
BENCHMARK(granted_local);
BENCHMARK(refused_unknown_command);
BENCHMARK(refused_window);

} // namespace

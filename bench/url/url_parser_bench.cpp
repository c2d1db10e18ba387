// How long the parser takes for the addresses the shell checks on every navigation and call.

#include "platform/url/url.h"

#include <benchmark/benchmark.h>

namespace {

// `base` is null for an absolute address. It is only read here, so one parsed base serves every
// iteration.
void parse_each_time(benchmark::State& state, const char* input, const platform::Url* base)
{
    for (auto _ : state) {
        auto url = platform::parse_url(input, base);
        benchmark::DoNotOptimize(url);
    }
}

void BM_PanelAddress(benchmark::State& state)
{
    parse_each_time(state, "https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17", nullptr);
}

void BM_AddressWithPort(benchmark::State& state)
{
    parse_each_time(state, "https://localhost:8443/app/worldloom?standalone=1", nullptr);
}

// The host has a letter outside ASCII, which the URL standard turns into Punycode:
// xn--bcher-kva.example.
void BM_InternationalHost(benchmark::State& state)
{
    parse_each_time(state, "https://bücher.example/app/worldloom", nullptr);
}

void BM_RelativeAgainstBase(benchmark::State& state)
{
    const platform::Url base = platform::parse_url("https://kavel.ir/app/worldloom?standalone=1").value();
    parse_each_time(state, "../signin/start?next=%2Fapp#top", &base);
}

void BM_WriteBack(benchmark::State& state)
{
    // Parsed once up front, so that the loop times href() without the parse.
    const platform::Url url
        = platform::parse_url("https://kavel.ir/app/worldloom?standalone=1&sv=1.1.0.17").value();
    for (auto _ : state) {
        std::string href = url.href();
        benchmark::DoNotOptimize(href);
    }
}

} // namespace

BENCHMARK(BM_PanelAddress);
BENCHMARK(BM_AddressWithPort);
BENCHMARK(BM_InternationalHost);
BENCHMARK(BM_RelativeAgainstBase);
BENCHMARK(BM_WriteBack);

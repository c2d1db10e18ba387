// Reading the arguments of one page call, as the shell's dispatcher does for every call.

#include "framework/command_args.h"

#include <benchmark/benchmark.h>

namespace {

void read_three_arguments(benchmark::State& state)
{
    framework::InvokeBody body
        = nlohmann::json { { "text", "سلام دنیا" }, { "lang", "fa" }, { "rate", 1.25 } };
    for (auto _ : state) {
        auto text = framework::read_string(body, "tts_speak", "text");
        auto lang = framework::read_optional_string(body, "tts_speak", "lang");
        auto rate = framework::read_optional_f32(body, "tts_speak", "rate");
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(lang);
        benchmark::DoNotOptimize(rate);
    }
}
BENCHMARK(read_three_arguments);

void read_a_mistyped_argument(benchmark::State& state)
{
    framework::InvokeBody body = nlohmann::json { { "total", -1 } };
    for (auto _ : state) {
        auto total = framework::read_optional_u64(body, "kavel_update_begin", "total");
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(read_a_mistyped_argument);

} // namespace

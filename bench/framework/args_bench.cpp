// Reading the arguments of one page call, as the shell's dispatcher does for every call.

#include "framework/command_args.h"
#include "framework/detail/json/document.h"

#include <benchmark/benchmark.h>

namespace {

void read_three_arguments(benchmark::State& state)
{
    // Built once before the loop, so the figure holds the three reads and not the making of the
    // JSON object.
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
    // nlohmann keeps -1 as a signed integer, so the read as an unsigned 64-bit number meets a
    // value that type can't hold.
    framework::InvokeBody body = nlohmann::json { { "total", -1 } };
    for (auto _ : state) {
        auto total = framework::read_optional_u64(body, "kavel_update_begin", "total");
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(read_a_mistyped_argument);

// A call's whole way from its body's text to its argument, for a small call and for one with a
// text of `range(0)` bytes: the framework's parser, then nlohmann's parser for comparison.
std::string call_text(std::size_t size)
{
    // No 'Q' needs escaping, so the text is `size` + 24 bytes long: 40 for a size of 16.
    return nlohmann::json { { "data", std::string(size, 'Q') }, { "total", 1000 } }.dump();
}

void parse_body_and_read(benchmark::State& state)
{
    std::string text = call_text(static_cast<std::size_t>(state.range(0)));
    // The padding has to be appended before the span is taken, since growing the string may move
    // its buffer. The span then leaves the padding out, and the parser is told of it separately.
    text.append(framework::detail::json_text_padding, ' ');
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
        text.size() - framework::detail::json_text_padding);
    for (auto _ : state) {
        // The body is made and destroyed within each round, so freeing it is timed too.
        auto body = framework::detail::parse_json_body(bytes, framework::detail::json_text_padding);
        auto data = framework::read_string_view(*body, "kavel_update_chunk", "data");
        benchmark::DoNotOptimize(data);
    }
    // Counts the JSON alone, without padding, so the bytes per second compare directly with the
    // nlohmann run over the same text.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(parse_body_and_read)->Arg(16)->Arg(1 << 20);

void parse_body_with_nlohmann_and_read(benchmark::State& state)
{
    std::string text = call_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // This parser takes the text as it is, with no padding after it.
        framework::InvokeBody body = nlohmann::json::parse(text);
        auto data = framework::read_string(body, "kavel_update_chunk", "data");
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(parse_body_with_nlohmann_and_read)->Arg(16)->Arg(1 << 20);

} // namespace

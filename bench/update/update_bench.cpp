#include "src/update/chunk_decoder.h"
#include "src/update/installer_download.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <glib.h>
#include <string>
#include <vector>

namespace {

// A page's chunk of `bytes` bytes, as base64 text.
std::string chunk_text(std::size_t bytes)
{
    std::vector<guchar> data(bytes);
    for (std::size_t at = 0; at < bytes; ++at)
        data[at] = static_cast<guchar>(at * 131);
    gchar* text = g_base64_encode(data.data(), data.size());
    std::string value = text;
    g_free(text);
    return value;
}

void decode_chunk(benchmark::State& state)
{
    std::string text = chunk_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::decode_chunk(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(decode_chunk)->Arg(64 << 10)->Arg(1 << 20);

// The same text as GLib's writer breaks it, a line feed after every 76 characters.
void decode_chunk_with_line_breaks(benchmark::State& state)
{
    std::string clean = chunk_text(static_cast<std::size_t>(state.range(0)));
    std::string text;
    for (std::size_t at = 0; at < clean.size(); at += 76)
        text += clean.substr(at, 76) + "\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::decode_chunk(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(decode_chunk_with_line_breaks)->Arg(1 << 20);

// What memcpy does with the same text: the ceiling for any one pass over it.
void copy_chunk_text(benchmark::State& state)
{
    std::string text = chunk_text(static_cast<std::size_t>(state.range(0)));
    std::vector<char> copy(text.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(copy_chunk_text)->Arg(1 << 20);

// One chunk call's work without the page: decode, open the file, append, close.
void append_chunk(benchmark::State& state)
{
    test_support::TempFolder root("kavel-bench-update");
    shell::DownloadSlot slot;
    if (!shell::begin_download(slot, root.path() / "kavel-update", "kavel.exe", 0)) {
        state.SkipWithError("the download could not begin");
        return;
    }
    std::string text = chunk_text(static_cast<std::size_t>(state.range(0)));
    std::int64_t appended = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shell::append_chunk(slot, text));
        // Started again every 100 MiB, so that the file stays the size of an installer.
        if ((appended += state.range(0)) >= (100 << 20)) {
            state.PauseTiming();
            (void)shell::begin_download(slot, root.path() / "kavel-update", "kavel.exe", 0);
            appended = 0;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(append_chunk)->Arg(64 << 10)->Arg(1 << 20);

} // namespace

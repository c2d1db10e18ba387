// Page calls end to end: a page of the local origin makes a batch of sequential calls through
// the host API and the ipc scheme, and the native side answers each at once. The benchmark runs
// on a thread of its own while the main thread runs the event loop.

#include "test_app.h"

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace framework_test;

namespace {

constexpr int batch = 100;

struct Bench {
    std::mutex mutex;
    std::condition_variable done;
    int batches_done = 0;
    std::optional<framework::Window> window;
};

Bench bench;

void sequential_page_calls(benchmark::State& state)
{
    const std::string script = "(async () => { for (let i = 0; i < " + std::to_string(batch)
        + "; ++i) await window.__HOST__.core.invoke('echo', { i, text: 'hello' });"
          " window.__HOST__.core.invoke('batch_done'); })()";
    for (auto _ : state) {
        std::unique_lock lock(bench.mutex);
        int target = bench.batches_done + 1;
        lock.unlock();
        (void)bench.window->eval(script);
        lock.lock();
        bench.done.wait(lock, [&] { return bench.batches_done >= target; });
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(sequential_page_calls)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    use_private_data_folders();
    std::string page = "<!doctype html><script>window.__HOST__.core.invoke('ready');</script>";
    auto outcome = run_test_app(
        make_test_context({ { "/index.html", page } }, { .commands = { "echo", "ready", "batch_done" } }),
        [](framework::CommandCall& call) {
            if (call.name == "echo") {
                call.reply.resolve(*call.body.json());
                return true;
            }
            call.reply.resolve(nullptr);
            if (call.name == "ready") {
                bench.window = call.webview.window;
                auto app = call.app;
                std::thread([app] {
                    benchmark::RunSpecifiedBenchmarks();
                    app.exit(0);
                }).detach();
            } else {
                std::lock_guard lock(bench.mutex);
                ++bench.batches_done;
                bench.done.notify_all();
            }
            return true;
        },
        open_main(framework::WindowLocation::app("index.html")), { .guard = std::chrono::seconds(280) });
    remove_scratch_folder();
    if (!outcome || *outcome != 0) {
        std::fprintf(stderr, "the benchmark's application failed\n");
        return 1;
    }
    return 0;
}

#include "src/shell/context_thread.h"

#include "config/build_app_context.h"
#include "platform/process/broken_invariant.h"

#include <cstring>
#include <exception>
#include <optional>
#include <pthread.h>
#include <string>

namespace shell {

namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

struct ContextJob {
    framework::config::EmbeddedAssets assets;
    std::optional<framework::config::AppContext> context;
};

void* build_context(void* argument)
{
    auto& job = *static_cast<ContextJob*>(argument);
    // Named after its job, so that a debugger or a crash report shows what it was doing.
    pthread_setname_np(pthread_self(), "app-context");
    try {
        job.context.emplace(config::build_app_context(std::move(job.assets)));
    } catch (const std::exception& error) {
        // The builder has no failure of its own beyond running out of memory; the main thread
        // never resumes after this.
        platform::abort_on_broken_invariant(
            std::string("failed to build the application context: ") + error.what());
    }
    return nullptr;
}

} // namespace

framework::config::AppContext build_app_context_on_own_thread(framework::config::EmbeddedAssets assets)
{
    ContextJob job { std::move(assets), std::nullopt };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, context_stack_size);
    pthread_t thread;
    if (error == 0)
        error = pthread_create(&thread, &attributes, build_context, &job);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        platform::abort_on_broken_invariant(
            std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
    pthread_join(thread, nullptr);
    return std::move(*job.context);
}

} // namespace shell

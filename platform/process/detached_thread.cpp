#include "platform/process/detached_thread.h"

#include "platform/process/broken_invariant.h"

#include <string>
#include <system_error>
#include <thread>

namespace platform {

void spawn_detached_thread(std::move_only_function<void()> body)
{
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& error) {
        abort_on_broken_invariant("failed to spawn thread: " + error.code().message());
    }
}

} // namespace platform

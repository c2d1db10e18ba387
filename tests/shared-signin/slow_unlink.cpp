// Loaded into the workers of the lock tests with LD_PRELOAD: every removal of a file named
// "device.lock" waits 20 ms first. That widens the moment between a waiter's judging a lock
// stale and its removing the file, which is otherwise too short for two processes to meet in.

#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <thread>

namespace {

bool names_the_lock(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return std::strcmp(slash ? slash + 1 : path, "device.lock") == 0;
}

} // namespace

extern "C" int unlinkat(int folder, const char* path, int flags)
{
    using Unlinkat = int (*)(int, const char*, int);
    static auto real = reinterpret_cast<Unlinkat>(dlsym(RTLD_NEXT, "unlinkat"));
    if (names_the_lock(path))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return real(folder, path, flags);
}

#pragma once

// The device lock: a file "device.lock" in the sign-in state directory, held by whichever of
// the maker's programs (or of their threads) created it, that serialises every change to the
// shared record. Its rules are shared with those programs.

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace shared_signin {

// The guard of a held lock. Move-only; dropping a guard that still holds releases the lock, so
// the lock is given back on every path even where a caller forgot release_device_lock.
struct DeviceLock {
    std::filesystem::path path;
    bool held = false;

    DeviceLock(std::filesystem::path lock_path, bool is_held);
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock();
};

struct LockError {
    enum class Kind {
        Busy,   // the wait ran out while another holder had the lock
        System, // the folder or the lock file could not be made
    };
    Kind kind;
    std::string text; // the system's text, for Kind::System
};

// Any thread; blocks, sleeping in 40 ms steps, for at most about `wait`. The first attempt is
// always made. A lock file whose last-write time is more than 20 seconds old is taken over.
std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& state_dir,
                                                         std::chrono::nanoseconds wait);

// Any thread. Deletes the lock file if the guard still holds it (a failure is ignored) and
// marks the guard released; on a released guard it does nothing.
void release_device_lock(DeviceLock& lock);

} // namespace shared_signin

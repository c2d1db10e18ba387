#pragma once

// The device lock: a file "device.lock" in the sign-in state directory, held by whichever of
// the maker's programs (or of their threads) created it, that serialises every change to the
// shared record. Its rules are shared with those programs.

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace shared_signin {

struct LockHold;

// How long one hold of the lock may last. It covers honest work (the platform calls of one
// operation end within about 40 seconds); what a holder still waits for past it (the vault, or a
// dialog of the vault's that nobody answers) is given up, so that no holder keeps the maker's
// other programs out for longer. The lock file's renewal ends there too, so that even a holder
// that does not give up loses the lock to the next waiter once the file has gone stale.
constexpr std::chrono::seconds hold_limit { 60 };

// The guard of a held lock. Move-only; dropping a guard that still holds releases the lock, so
// the lock is given back on every path even where a caller forgot release_device_lock.
//
// While it holds, the guard renews the lock file's last-write time every few seconds from a
// thread of its own, so that no waiter finds the file stale while the holder works, up to its
// deadline.
struct DeviceLock {
    std::filesystem::path path;
    std::unique_ptr<LockHold> hold; // the lock file, kept open, and its renewal; none once released
    // When the hold must end: hold_limit after the lock was taken. The holder's vault calls give
    // up then, and the renewal stops.
    std::chrono::steady_clock::time_point deadline;

    bool held() const { return hold != nullptr; }

    DeviceLock(std::filesystem::path lock_path, std::unique_ptr<LockHold> lock_hold,
        std::chrono::steady_clock::time_point hold_deadline);
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock();
};

struct LockError {
    enum class Kind {
        Busy, // the wait ran out while another holder had the lock
        System, // the folder or the lock file could not be made
    };
    Kind kind;
    std::string text; // the system's text, for Kind::System
};

// Any thread; blocks, sleeping in 40 ms steps, for at most about `wait`. The first attempt is
// always made. A lock file whose last-write time is more than 20 seconds old is taken over; the
// judging and the removal happen under the state folder's advisory lock, so a file that another
// waiter made after taking over is never removed as the stale one.
std::expected<DeviceLock, LockError> acquire_device_lock(
    const std::filesystem::path& state_dir, std::chrono::nanoseconds wait);

// Any thread. Stops the renewal and deletes the lock file if the guard still holds it and the
// file is still the one it made (a failure is ignored), and marks the guard released; on a
// released guard it does nothing.
void release_device_lock(DeviceLock& lock);

} // namespace shared_signin

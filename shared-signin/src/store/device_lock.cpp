#include "shared-signin/src/store/device_lock.h"

#include "platform/files/private_dir.h"
#include "platform/system/process_id.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>

namespace shared_signin {

namespace {

constexpr const char* lock_file_name = "device.lock";
constexpr auto retry_pause = std::chrono::milliseconds(40);
constexpr auto stale_age = std::chrono::seconds(20);
// Well inside the stale age, so that even a holder whose renewal comes late a few times over is
// never taken for one that has gone.
constexpr auto renewal_interval = std::chrono::seconds(5);
// How long a release waits for the folder's advisory lock, which others hold only for a look
// and a removal. A release that gives up leaves its file, which goes stale in 20 seconds.
constexpr auto release_patience = std::chrono::milliseconds(1000);

// The lock file's age decides, by its last-write time against the wall clock; a time ahead of
// the clock, or one that cannot be read (the file just went), is never stale.
bool is_stale(const platform::PrivateDir& folder)
{
    auto written = folder.last_write_time(lock_file_name);
    if (!written)
        return false;
    auto now = std::chrono::system_clock::now();
    return *written <= now && now - *written > stale_age;
}

// Removes a stale lock file. Waiters that follow these rules judge and remove under the folder's
// lock, and so do releases: what is judged stale here is what is removed, never a file that a
// waiter made after it took the stale one over. When another waiter has the folder's lock at the
// moment, this one does not wait for it but counts the lock as held.
bool take_over_if_stale(const platform::PrivateDir& folder)
{
    auto exclusive = folder.lock_folder(std::chrono::milliseconds(0));
    return exclusive && is_stale(folder) && folder.remove(lock_file_name);
}

} // namespace

// The lock file, kept open from its making to its removal, and the thread that renews its
// last-write time meanwhile, up to the hold's deadline. The thread is stopped and joined before
// the file is closed.
struct LockHold {
    explicit LockHold(platform::KeptFile kept)
        : file(std::move(kept))
    {
    }

    void start_renewal(std::chrono::steady_clock::time_point deadline)
    {
        renewal = std::jthread([this, deadline](std::stop_token stop) {
            std::unique_lock lock(mutex);
            while (!wake.wait_for(lock, stop, renewal_interval, [] { return false; })
                && !stop.stop_requested() && std::chrono::steady_clock::now() < deadline)
                file.touch();
        });
    }

    void stop_renewal()
    {
        if (renewal.joinable()) {
            renewal.request_stop();
            renewal.join();
        }
    }

    ~LockHold() { stop_renewal(); }

    platform::KeptFile file;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::jthread renewal;
};

DeviceLock::DeviceLock(std::filesystem::path lock_path, std::unique_ptr<LockHold> lock_hold,
    std::chrono::steady_clock::time_point hold_deadline)
    : path(std::move(lock_path))
    , hold(std::move(lock_hold))
    , deadline(hold_deadline)
{
}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path(std::move(other.path))
    , hold(std::move(other.hold))
    , deadline(other.deadline)
{
}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept
{
    if (this != &other) {
        release_device_lock(*this);
        path = std::move(other.path);
        hold = std::move(other.hold);
        deadline = other.deadline;
    }
    return *this;
}

DeviceLock::~DeviceLock()
{
    release_device_lock(*this);
}

std::expected<DeviceLock, LockError> acquire_device_lock(
    const std::filesystem::path& state_dir, std::chrono::nanoseconds wait)
{
    auto folder = platform::PrivateDir::open(state_dir, platform::CreateMissing::Yes);
    if (!folder)
        return std::unexpected(LockError { LockError::Kind::System, folder.error() });
    const std::string content = std::to_string(platform::current_process_id()) + "\n";
    const auto start = std::chrono::steady_clock::now();
    auto waited_out = [&] { return std::chrono::steady_clock::now() - start >= wait; };
    for (;;) {
        auto created = folder->create_new(lock_file_name, content);
        if (!created)
            return std::unexpected(LockError { LockError::Kind::System, created.error() });
        if (*created) {
            const auto deadline = std::chrono::steady_clock::now() + hold_limit;
            auto hold = std::make_unique<LockHold>(std::move(**created));
            try {
                hold->start_renewal(deadline);
            } catch (const std::system_error& error) {
                // Without its renewal the lock would be lost to a waiter after 20 seconds.
                folder->remove(lock_file_name);
                return std::unexpected(LockError { LockError::Kind::System, error.what() });
            }
            return DeviceLock(state_dir / lock_file_name, std::move(hold), deadline);
        }
        // A stale file is removed and the next attempt made at once. When the removal fails,
        // the file would be found stale again at once, so that case waits its 40 ms like a held
        // lock rather than spinning for the whole wait.
        if (take_over_if_stale(*folder)) {
            if (waited_out())
                return std::unexpected(LockError { LockError::Kind::Busy, {} });
            continue;
        }
        if (waited_out())
            return std::unexpected(LockError { LockError::Kind::Busy, {} });
        std::this_thread::sleep_for(retry_pause);
    }
}

void release_device_lock(DeviceLock& lock)
{
    if (!lock.hold)
        return;
    std::unique_ptr<LockHold> hold = std::move(lock.hold);
    hold->stop_renewal();
    // Removed through a freshly opened folder that is still ours (when it no longer is, or has
    // gone, nothing of someone else's is touched), and only while the name is still the file
    // this guard made: a waiter that took it over as stale has a file of its own there now.
    // The file stays open until after the look, so no later file can have its identity.
    auto folder = platform::PrivateDir::open(lock.path.parent_path(), platform::CreateMissing::No);
    if (!folder)
        return;
    auto exclusive = folder->lock_folder(release_patience);
    if (exclusive && folder->is_same_file(lock.path.filename().string(), hold->file))
        folder->remove(lock.path.filename().string());
}

} // namespace shared_signin

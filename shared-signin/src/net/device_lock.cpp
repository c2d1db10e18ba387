#include "shared-signin/src/net/device_lock.h"

#include "platform/files/private_dir.h"
#include "platform/system/process_id.h"

#include <thread>
#include <utility>

namespace shared_signin {

namespace {

constexpr const char* lock_file_name = "device.lock";
constexpr auto retry_pause = std::chrono::milliseconds(40);
constexpr auto stale_age = std::chrono::seconds(20);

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

} // namespace

DeviceLock::DeviceLock(std::filesystem::path lock_path, bool is_held)
    : path(std::move(lock_path))
    , held(is_held)
{
}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path(std::move(other.path))
    , held(std::exchange(other.held, false))
{
}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept
{
    if (this != &other) {
        release_device_lock(*this);
        path = std::move(other.path);
        held = std::exchange(other.held, false);
    }
    return *this;
}

DeviceLock::~DeviceLock()
{
    release_device_lock(*this);
}

std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& state_dir,
                                                         std::chrono::nanoseconds wait)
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
        if (*created == platform::CreateNewOutcome::Created)
            return DeviceLock(state_dir / lock_file_name, true);
        // A stale file is deleted and the next attempt made at once. When the deletion fails,
        // the file would be found stale again at once, so that case waits its 40 ms like a held
        // lock rather than spinning for the whole wait.
        if (is_stale(*folder) && folder->remove(lock_file_name)) {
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
    if (!lock.held)
        return;
    lock.held = false;
    // Removed through a freshly opened folder that is still ours; when it no longer is (or has
    // gone), nothing of someone else's is touched.
    if (auto folder = platform::PrivateDir::open(lock.path.parent_path(), platform::CreateMissing::No))
        folder->remove(lock.path.filename().string());
}

} // namespace shared_signin

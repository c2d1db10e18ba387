#pragma once

// The one installer download of the application: where it is written, the size the page
// announced, and how much has arrived. Application state, registered by the setup step before
// any window exists; the update commands share it.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

namespace shell {

struct DownloadProgress {
    std::optional<std::filesystem::path> path;
    std::uint64_t total = 0; // 0: the page announced no size
    std::uint64_t received = 0;
};

// Any thread; every access holds the slot's lock.
class DownloadSlot {
public:
    DownloadSlot() = default;
    // Moving is for handing a new slot to the application's state before anybody shares it.
    DownloadSlot(DownloadSlot&& other) noexcept
        : m_progress(other.take())
    {
    }
    DownloadSlot& operator=(DownloadSlot&&) = delete;

    template <class F> decltype(auto) with_lock(F&& use)
    {
        std::lock_guard lock(m_mutex);
        return use(m_progress);
    }

private:
    DownloadProgress take()
    {
        std::lock_guard lock(m_mutex);
        return std::move(m_progress);
    }

    std::mutex m_mutex;
    DownloadProgress m_progress;
};

} // namespace shell

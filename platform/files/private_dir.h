#pragma once

// A folder of the current user's own, and the small files in it, reached without ever following
// a symbolic link. It serves folders that may sit in a place other users can write to (the
// system's temporary folder), where a planted folder or link must not redirect our writes.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class CreateMissing { No, Yes };
enum class FileAccess { OwnerReadWrite, OwnerReadWriteRun };

class PrivateDir;

// Any thread. A file this process made and keeps open. While it is open no other file can take
// its identity, so it can be told apart from a later file of the same name for certain.
class KeptFile {
public:
    KeptFile(KeptFile&& other) noexcept;
    KeptFile& operator=(KeptFile&& other) noexcept;
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    ~KeptFile();

    // Sets the file's last-write time to now, wherever the file is by now. False on failure.
    bool touch() const;

private:
    friend class PrivateDir;
    KeptFile(int fd, std::uint64_t device, std::uint64_t inode);
    int m_fd = -1;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};

// Any thread. Holds a folder's advisory lock (see PrivateDir::lock_folder) while it lives.
class FolderLock {
public:
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept = delete;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    friend class PrivateDir;
    explicit FolderLock(int fd);
    int m_fd = -1;
};

// Any thread. Move-only; the folder stays open (and so the same folder) while the value lives.
class PrivateDir {
public:
    // Opens `path`, making it and any missing parents first when asked (each with access for its
    // owner only). A folder of ours that others could reach is made private again first, and
    // what other users left in it while they could write there is removed, whatever it holds and
    // without following a link (what cannot be removed is moved aside under a name beginning
    // ".left-by-user-", which no program uses). Fails with the
    // system's error text, or when the folder is a symbolic link, not a folder, belongs to
    // another user, or is shared by design (sticky, as the system's temporary folder is).
    static std::expected<PrivateDir, std::string> open(
        const std::filesystem::path& path, CreateMissing create);

    PrivateDir(PrivateDir&& other) noexcept;
    PrivateDir& operator=(PrivateDir&& other) noexcept;
    PrivateDir(const PrivateDir&) = delete;
    PrivateDir& operator=(const PrivateDir&) = delete;
    ~PrivateDir();

    // Creates `name` only if nothing of that name exists (not even a dangling link), writes
    // `content` (a failure to write is not reported, since the file itself is what counts) and
    // keeps the file open. None when something of that name exists.
    std::expected<std::optional<KeptFile>, std::string> create_new(
        std::string_view name, std::string_view content) const;
    // Whether `name` (a link is not followed) is `file` itself.
    bool is_same_file(std::string_view name, const KeptFile& file) const;
    // Takes the folder's advisory lock, trying for at most `patience`; none when another open of
    // the folder kept it that long. Its users make every look that leads to a removal, and the
    // removal, under it, so that no one removes a file that someone else put there in between.
    std::optional<FolderLock> lock_folder(std::chrono::milliseconds patience) const;
    // The last-write time of `name` itself (a link is not followed); none when it cannot be read.
    std::optional<std::chrono::system_clock::time_point> last_write_time(std::string_view name) const;
    // Removes `name` (a link itself, never its target). False when that failed.
    bool remove(std::string_view name) const;
    // The whole content of the regular file `name`; none when it is missing, a link or unreadable.
    std::optional<std::string> read(std::string_view name) const;
    // Creates `name` or empties it, then writes `content`. False when any of that failed.
    bool replace(std::string_view name, std::string_view content) const;

    // Makes `name` a new empty file with `access`: whatever had that name before (a file or a
    // link) is removed first, so nothing of its earlier owner, mode or links carries over.
    std::expected<void, std::string> create_empty(std::string_view name, FileAccess access) const;
    // Appends `bytes` to the existing regular file `name` (a link is not followed). Part of the
    // bytes may have been written when it fails.
    std::expected<void, std::string> append(std::string_view name, std::span<const std::uint8_t> bytes) const;
    // The size of the regular file `name` itself; none when it is missing, a link or unreadable.
    std::optional<std::uint64_t> size(std::string_view name) const;

private:
    explicit PrivateDir(int fd);
    int m_fd = -1;
};

} // namespace platform

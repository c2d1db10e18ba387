#include "platform/files/private_dir.h"

#include "platform/expected/try.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::string system_text(int error)
{
    return std::error_code(error, std::system_category()).message();
}

// Writes all of `content`, going on after short writes and interruptions.
bool write_all(int fd, std::string_view content)
{
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes)
{
    return write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

class Fd {
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

std::filesystem::path without_trailing_separators(const std::filesystem::path& path)
{
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Makes every missing folder above `path` for its owner only, as a folder made for the user's
// private use would be.
std::expected<void, std::string> make_missing_parents(const std::filesystem::path& path)
{
    std::filesystem::path prefix;
    std::filesystem::path parent = path.parent_path();
    for (const auto& element : parent) {
        prefix /= element;
        if (element.empty() || element == "/" || element == "." || element == "..")
            continue;
        struct stat info { };
        if (::stat(prefix.c_str(), &info) == 0)
            continue;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return std::unexpected(system_text(errno));
    }
    return {};
}

// How far the removal of another user's entry goes. Its depth and size are that user's choice,
// so the walk keeps its open folders on a list of its own, never longer than this, and looks at no
// more entries than this: a user who still has one of the folders open may keep adding to it.
constexpr std::size_t removal_depth = 32;
constexpr int removal_budget = 10'000;

// What is moved aside, under a name of this form, when it cannot be removed.
constexpr std::string_view left_aside_prefix = ".left-by-user-";

using Listing = std::unique_ptr<DIR, int (*)(DIR*)>;

// Removes `name` of `folder` with everything it holds. No symbolic link is followed: each folder
// is opened relative to the one above it, refusing a link, and emptied before it is removed; a
// link is removed itself, wherever it points. False when anything of it stayed (a folder of
// someone else's that we may not change, or one beyond the walk's limits).
bool remove_tree(int folder, const std::string& name)
{
    struct Level {
        Listing listing;
        std::string name; // in the folder above
        bool removed_any = false;
    };
    std::vector<Level> levels;
    enum class Taken { Removed, Entered, Stayed };
    // Removes what is not a folder, and enters a folder to empty it first.
    auto take = [&](int parent, const char* entry) {
        int fd = ::openat(parent, entry, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            bool no_folder = errno == ENOTDIR || errno == ELOOP;
            return no_folder && ::unlinkat(parent, entry, 0) == 0 ? Taken::Removed : Taken::Stayed;
        }
        Listing listing(::fdopendir(fd), ::closedir);
        if (!listing) {
            ::close(fd);
            return Taken::Stayed;
        }
        if (levels.size() == removal_depth)
            return Taken::Stayed;
        levels.push_back({ std::move(listing), entry });
        return Taken::Entered;
    };

    Taken top = take(folder, name.c_str());
    if (top != Taken::Entered)
        return top == Taken::Removed;
    int budget = removal_budget;
    while (!levels.empty()) {
        const std::size_t depth = levels.size() - 1;
        const int here = ::dirfd(levels[depth].listing.get());
        if (dirent* entry = ::readdir(levels[depth].listing.get())) {
            std::string_view entry_name = entry->d_name;
            if (entry_name == "." || entry_name == "..")
                continue;
            if (--budget < 0)
                return false;
            if (take(here, entry->d_name) == Taken::Removed)
                levels[depth].removed_any = true;
            continue;
        }
        // The folder has been read to its end. Entries removed or added while it was read may
        // have hidden others from the listing, so a folder that gave something up is read again.
        const int above = depth == 0 ? folder : ::dirfd(levels[depth - 1].listing.get());
        if (::unlinkat(above, levels[depth].name.c_str(), AT_REMOVEDIR) == 0) {
            levels.pop_back();
            if (levels.empty())
                return true;
            levels.back().removed_any = true;
        } else if (errno == ENOTEMPTY && levels[depth].removed_any) {
            levels[depth].removed_any = false;
            ::rewinddir(levels[depth].listing.get());
        } else {
            levels.pop_back();
        }
    }
    return false;
}

// Moves `name` of `folder`, which belongs to someone else and could not be removed, out of the
// way under a name that no program uses, so that a name of ours is free again.
void move_aside(int folder, const char* name, const struct stat& info)
{
    std::string aside
        = std::string(left_aside_prefix) + std::to_string(info.st_uid) + "." + std::to_string(info.st_ino);
    ::renameat2(folder, name, folder, aside.c_str(), RENAME_NOREPLACE);
}

// Takes a folder of ours that others could reach back to its owner alone. While others could
// write into it they may have left anything there (a lock that never ends, a marker that is
// read), so what belongs to another user is removed, whatever it holds; what cannot be removed
// is moved aside. Nothing can be added once it is closed.
std::expected<void, std::string> make_private(int folder, mode_t mode)
{
    if (::fchmod(folder, 0700) != 0)
        return std::unexpected(system_text(errno));
    if (!(mode & 022))
        return {};
    int listing_fd = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listing_fd < 0)
        return std::unexpected(system_text(errno));
    Listing listing(::fdopendir(listing_fd), ::closedir);
    if (!listing) {
        ::close(listing_fd);
        return std::unexpected(system_text(errno));
    }
    ::rewinddir(listing.get());
    const uid_t self = ::geteuid();
    while (dirent* entry = ::readdir(listing.get())) {
        std::string_view name = entry->d_name;
        // What was moved aside (now or before) stays where it is; it blocks no name of ours.
        if (name == "." || name == ".." || name.starts_with(left_aside_prefix))
            continue;
        struct stat info { };
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid == self)
            continue;
        if (!remove_tree(folder, entry->d_name))
            move_aside(folder, entry->d_name, info);
    }
    return {};
}

} // namespace

std::expected<PrivateDir, std::string> PrivateDir::open(
    const std::filesystem::path& given, CreateMissing create)
{
    // "state/" names the folder "state"; taken as it stands, "state" would be made as the parent
    // of an empty name, with the mode every parent gets.
    std::filesystem::path path = without_trailing_separators(given);
    if (create == CreateMissing::Yes) {
        TRY(make_missing_parents(path));
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return std::unexpected(system_text(errno));
    }
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ELOOP)
            return std::unexpected("the folder is a symbolic link");
        return std::unexpected(system_text(errno));
    }
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return std::unexpected(system_text(errno));
    if (info.st_uid != ::geteuid())
        return std::unexpected("the folder belongs to another user");
    // A sticky folder is one that users share by design (the system's temporary folder): closing
    // it would lock the others out of it, and what they keep there is theirs.
    if (info.st_mode & S_ISVTX)
        return std::unexpected("the folder is shared with other users");
    if (info.st_mode & 077) {
        TRY(make_private(fd.get(), info.st_mode));
    }
    return PrivateDir(fd.release());
}

PrivateDir::PrivateDir(int fd)
    : m_fd(fd)
{
}

PrivateDir::PrivateDir(PrivateDir&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

PrivateDir& PrivateDir::operator=(PrivateDir&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

PrivateDir::~PrivateDir()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::expected<std::optional<KeptFile>, std::string> PrivateDir::create_new(
    std::string_view name, std::string_view content) const
{
    // O_EXCL also refuses an existing symbolic link, dangling or not.
    Fd fd(::openat(
        m_fd, std::string(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        if (errno == EEXIST)
            return std::optional<KeptFile>();
        return std::unexpected(system_text(errno));
    }
    write_all(fd.get(), content);
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0) {
        int error = errno;
        ::unlinkat(m_fd, std::string(name).c_str(), 0);
        return std::unexpected(system_text(error));
    }
    return std::optional<KeptFile>(KeptFile(fd.release(), info.st_dev, info.st_ino));
}

bool PrivateDir::is_same_file(std::string_view name, const KeptFile& file) const
{
    struct stat info { };
    if (::fstatat(m_fd, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return info.st_dev == file.m_device && info.st_ino == file.m_inode;
}

std::optional<FolderLock> PrivateDir::lock_folder(std::chrono::milliseconds patience) const
{
    // A descriptor of its own, so that two users in one process exclude each other as two
    // processes do: the lock belongs to the open folder, not to the process.
    Fd own(::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (own.get() < 0)
        return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::flock(own.get(), LOCK_EX | LOCK_NB) == 0)
            return FolderLock(own.release());
        if (errno != EWOULDBLOCK && errno != EINTR)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

KeptFile::KeptFile(int fd, std::uint64_t device, std::uint64_t inode)
    : m_fd(fd)
    , m_device(device)
    , m_inode(inode)
{
}

KeptFile::KeptFile(KeptFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_device(other.m_device)
    , m_inode(other.m_inode)
{
}

KeptFile& KeptFile::operator=(KeptFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

KeptFile::~KeptFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool KeptFile::touch() const
{
    return ::futimens(m_fd, nullptr) == 0;
}

FolderLock::FolderLock(int fd)
    : m_fd(fd)
{
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

FolderLock::~FolderLock()
{
    // Closing the only descriptor of this open of the folder gives the lock back.
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<std::chrono::system_clock::time_point> PrivateDir::last_write_time(std::string_view name) const
{
    struct stat info { };
    if (::fstatat(m_fd, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    auto since_epoch
        = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch));
}

bool PrivateDir::remove(std::string_view name) const
{
    return ::unlinkat(m_fd, std::string(name).c_str(), 0) == 0;
}

std::optional<std::string> PrivateDir::read(std::string_view name) const
{
    Fd fd(::openat(m_fd, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat info { };
    // Only a regular file: a planted pipe or device must not block or feed the reader.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string content;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

bool PrivateDir::replace(std::string_view name, std::string_view content) const
{
    Fd fd(::openat(
        m_fd, std::string(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0)
        return false;
    return write_all(fd.get(), content);
}

std::expected<void, std::string> PrivateDir::create_empty(std::string_view name, FileAccess access) const
{
    std::string file(name);
    if (::unlinkat(m_fd, file.c_str(), 0) != 0 && errno != ENOENT)
        return std::unexpected(system_text(errno));
    mode_t mode = access == FileAccess::OwnerReadWriteRun ? 0700 : 0600;
    Fd fd(::openat(m_fd, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.get() < 0)
        return std::unexpected(system_text(errno));
    return {};
}

std::expected<void, std::string> PrivateDir::append(
    std::string_view name, std::span<const std::uint8_t> bytes) const
{
    Fd fd(
        ::openat(m_fd, std::string(name).c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return std::unexpected(system_text(errno));
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return std::unexpected(system_text(errno));
    // A pipe or device put in the file's place must not swallow or block the writes.
    if (!S_ISREG(info.st_mode))
        return std::unexpected(system_text(EINVAL));
    if (!write_all(fd.get(), bytes))
        return std::unexpected(system_text(errno));
    if (::close(fd.release()) != 0)
        return std::unexpected(system_text(errno));
    return {};
}

std::optional<std::uint64_t> PrivateDir::size(std::string_view name) const
{
    struct stat info { };
    if (::fstatat(m_fd, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

} // namespace platform

#include "src/update/installer_download.h"

#include "platform/expected/try.h"
#include "platform/files/private_dir.h"
#include "platform/glib/owned.h"
#include "src/update/chunk_decoder.h"
#include "src/update/installer_name.h"

#include <glib.h>
#include <memory>
#include <span>
#include <system_error>

namespace shell {

namespace {

// An AppImage is started as a program of its own, so only its file may be run.
platform::FileAccess access_for(std::string_view name)
{
    return has_ending(name, ".appimage") ? platform::FileAccess::OwnerReadWriteRun
                                         : platform::FileAccess::OwnerReadWrite;
}

} // namespace

std::filesystem::path download_folder()
{
    // The user's own cache folder rather than the shared temporary one: there a second user's
    // "kavel-update" would block this user's updates, and a temporary folder mounted without
    // the right to run programs would keep an AppImage from starting.
    std::filesystem::path cache = g_get_user_cache_dir();
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(cache, error);
    return (error ? cache : absolute) / "kavel-update";
}

std::string path_text(const std::filesystem::path& path)
{
    const std::string& native = path.native();
    platform::GCharPtr valid(g_utf8_make_valid(native.data(), static_cast<gssize>(native.size())));
    return valid.get();
}

std::expected<std::filesystem::path, std::string> begin_download(
    DownloadSlot& slot, const std::filesystem::path& folder, std::string_view filename, std::uint64_t total)
{
    auto name = clean_installer_name(filename);
    if (!name)
        return std::unexpected(std::string(name.error()));
    auto opened = TRY(platform::PrivateDir::open(folder, platform::CreateMissing::Yes));
    TRY(opened.create_empty(*name, access_for(*name)));

    std::filesystem::path path = folder / *name;
    slot.with_lock([&](DownloadProgress& progress) {
        progress.path = path;
        progress.total = total;
        progress.received = 0;
    });
    return path;
}

std::expected<UpdateProgress, std::string> append_chunk(DownloadSlot& slot, std::string_view data)
{
    // Left unfilled until the decoder writes it: a chunk is large, and clearing it first would
    // cost as much again as decoding it.
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(max_decoded_size(data.size()));
    auto decoded = decode_chunk_into(data, buffer.get());
    if (!decoded)
        return std::unexpected(std::string(bad_base64));
    std::span<const std::uint8_t> bytes(buffer.get(), *decoded);
    return slot.with_lock([&](DownloadProgress& progress) -> std::expected<UpdateProgress, std::string> {
        if (!progress.path)
            return std::unexpected(std::string(no_download_in_progress));
        auto folder
            = TRY(platform::PrivateDir::open(progress.path->parent_path(), platform::CreateMissing::No));
        TRY(folder.append(progress.path->filename().native(), bytes));
        progress.received += bytes.size();
        return make_update_progress(progress.received, progress.total);
    });
}

std::expected<std::filesystem::path, std::string> finished_download(DownloadSlot& slot)
{
    DownloadProgress download = slot.with_lock([](const DownloadProgress& progress) { return progress; });
    if (!download.path)
        return std::unexpected(std::string(no_download_in_progress));
    std::optional<std::uint64_t> size;
    if (auto folder = platform::PrivateDir::open(download.path->parent_path(), platform::CreateMissing::No))
        size = folder->size(download.path->filename().native());
    if (!size || *size == 0 || *size != download.received)
        return std::unexpected(std::string(incomplete_download));
    if (download.total != 0 && download.total != download.received)
        return std::unexpected(std::string(size_mismatch));
    return *download.path;
}

} // namespace shell

#pragma once

// The installer download itself: the file in the download folder, the chunks appended to it,
// and the test that it is whole before it is started. The page chooses the file's name, so the
// file is only ever reached through the download folder, never through a link.

#include "src/update/download_slot.h"
#include "src/update/update_progress.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view bad_base64 = "bad base64";
inline constexpr std::string_view no_download_in_progress = "no download in progress";
inline constexpr std::string_view incomplete_download = "incomplete download";
inline constexpr std::string_view size_mismatch = "size mismatch";

// Any thread. "kavel-update" in the user's cache folder (XDG_CACHE_HOME, else ~/.cache), as an
// absolute path.
std::filesystem::path download_folder();

// Any thread. A path as text for the page: UTF-8, every invalid sequence replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

// Any thread. Starts a new download of `total` bytes (0: not announced) into `folder`: cleans
// the page's file name, makes the folder (for its owner only) and a new empty file, and points
// the slot at it. Returns the file's path. On failure (a text of the name rules, or the system's
// text) the slot is left as it was.
std::expected<std::filesystem::path, std::string> begin_download(
    DownloadSlot& slot, const std::filesystem::path& folder, std::string_view filename, std::uint64_t total);

// Any thread. Decodes `data` and appends it to the current download under the slot's lock.
// Returns the progress after it; the texts are "bad base64", "no download in progress" or the
// system's text, and then `received` is unchanged.
std::expected<UpdateProgress, std::string> append_chunk(DownloadSlot& slot, std::string_view data);

// Any thread. The current download's path when its file holds exactly the bytes received, and
// as many as were announced; else "no download in progress", "incomplete download" or
// "size mismatch". The slot is not changed.
std::expected<std::filesystem::path, std::string> finished_download(DownloadSlot& slot);

} // namespace shell

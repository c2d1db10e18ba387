#pragma once

// The path utilities that pages call. Paths are this platform's: "/" separates the parts and a
// path is absolute when it begins with "/". Everything here is lexical (no file is looked at)
// except where a function says so. Pure functions; any thread.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace framework::detail {

// The last part of `path` ("c.txt" of "/a/b/c.txt"), with `suffix` taken off its end when it
// ends so and is not the whole name. A path with no last part ("/", "", "..") is refused.
std::expected<std::string, std::string> path_basename(std::string_view path, std::string_view suffix = {});
// Everything before the last part ("/a/b" of "/a/b/c.txt"; "." for a bare name; "/" for "/a").
std::expected<std::string, std::string> path_dirname(std::string_view path);
// The last part's extension without its dot ("txt"); a name with no dot, or only a leading one
// (".profile"), has none and is refused.
std::expected<std::string, std::string> path_extname(std::string_view path);
bool path_is_absolute(std::string_view path);
// "." and ".." taken out, repeated and trailing separators dropped; "" and "." give ".". A ".."
// above the root stays at the root; leading ".." of a relative path are kept.
std::string path_normalize(std::string_view path);
// The parts joined with "/" and normalised; an absolute part does not reset the path.
std::string path_join(const std::vector<std::string>& parts);
// The parts resolved from right to left until one is absolute, before the process's working
// folder; the result is absolute and normalised. Reads the working folder.
std::string path_resolve(const std::vector<std::string>& parts, std::string_view working_folder);

// The folders of the user that known folders are resolved from.
struct FolderRoots {
    std::string home, data, config, cache, runtime, temp, executable_folder;
    // The desktop's special folders; empty when the user has none set.
    std::string desktop, documents, downloads, music, pictures, public_share, templates, videos;
    std::string identifier; // the application's identifier, for its own folders
};

// The known folders by the numbers pages send:
//   1 audio, 2 cache, 3 config, 4 data, 5 local data, 6 document, 7 download, 8 picture,
//   9 public, 10 video, 11 resource (the program's own folder), 12 temp, 13 app config,
//   14 app data, 15 app local data, 16 app cache, 17 app log, 18 desktop, 19 executable,
//   20 font, 21 home, 22 runtime, 23 template.
// The "app" folders are the user's folder of that kind and the application's identifier; the
// log folder is the app data folder's "logs". `tail`, when given, is joined under the folder.
enum class KnownFolder : std::uint64_t {
    Audio = 1,
    Cache,
    Config,
    Data,
    LocalData,
    Document,
    Download,
    Picture,
    Public,
    Video,
    Resource,
    Temp,
    AppConfig,
    AppData,
    AppLocalData,
    AppCache,
    AppLog,
    Desktop,
    Executable,
    Font,
    Home,
    Runtime,
    Template
};

std::expected<std::string, std::string> resolve_known_folder(
    std::uint64_t folder, std::string_view tail, const FolderRoots& roots);

// Main thread or any: reads GLib's view of the user's folders (which it caches).
FolderRoots user_folder_roots(std::string identifier);

} // namespace framework::detail

/*
 * Takes slash-separated paths apart and joins them as text, and finds the user's standard folders.
 * The text functions do not ask the file system, so a path need not exist and symbolic links are
 * not followed. Most of them go through path_normalize, so names, parents and joined paths agree
 * on one form. Known folders take two steps: user_folder_roots gathers the base folders, and
 * resolve_known_folder picks one by number, with an empty root meaning that the folder is not
 * known.
 */
#include "framework/core/path.h"

#include "framework/detail/concat.h"
#include "platform/system/own_executable.h"

#include <filesystem>
#include <glib.h>

namespace framework::detail {

namespace {

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and an empty path gives none. The parts
// are views into `path` and are valid only as long as its text.
std::vector<std::string_view> split_parts(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        // With no slash left, `end` is the size, so `start` passes it and the loop ends.
        start = end + 1;
    }
    return parts;
}

// The last part as normalising leaves it, so that "a/b/." names "b".
std::string last_part(std::string_view path)
{
    auto normal = path_normalize(path);
    auto slash = normal.rfind('/');
    std::string name = slash == std::string::npos ? normal : normal.substr(slash + 1);
    if (name == "." || name == "..")
        return {};
    return name;
}

// GLib returns null for a special folder that is not set, and a std::string must not be built from
// null.
std::string text_of(const char* value)
{
    return value ? value : "";
}

} // namespace

bool path_is_absolute(std::string_view path)
{
    return path.starts_with('/');
}

// Resolves "." and ".." by text alone. "/a/../../b" becomes "/b", since nothing lies above the
// root, while "a/../../b" becomes "../b", because a relative path may climb out of where it
// starts.
std::string path_normalize(std::string_view path)
{
    bool absolute = path_is_absolute(path);
    std::vector<std::string_view> kept;
    for (auto part : split_parts(path)) {
        if (part == ".")
            continue;
        if (part == "..") {
            // A ".." that was kept cannot be cancelled by the next one, so "../.." stays whole.
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(part);
            continue;
        }
        kept.push_back(part);
    }
    std::string normal = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            normal += '/';
        normal += kept[i];
    }
    // The result is never empty: "" and "a/.." both give ".".
    return normal.empty() ? "." : normal;
}

std::expected<std::string, std::string> path_basename(std::string_view path, std::string_view suffix)
{
    auto name = last_part(path);
    if (name.empty())
        return std::unexpected(concat("path \"", path, "\" has no base name"));
    // The suffix goes only when something is left before it: "notes.txt" without ".txt" is
    // "notes", but a file named ".txt" keeps its name.
    if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix))
        name.resize(name.size() - suffix.size());
    return name;
}

std::expected<std::string, std::string> path_dirname(std::string_view path)
{
    auto normal = path_normalize(path);
    if (normal == "/")
        return std::unexpected(concat("path \"", path, "\" has no parent folder"));
    auto slash = normal.rfind('/');
    if (slash == std::string::npos)
        return std::string(".");
    // A slash at 0 is the root itself and has to stay: "/a" gives "/", while "/a/b" gives "/a".
    return slash == 0 ? std::string("/") : normal.substr(0, slash);
}

std::expected<std::string, std::string> path_extname(std::string_view path)
{
    auto name = last_part(path);
    auto dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension, and a dot at the end has nothing after
    // it, so ".profile" and "a." both fail. "a.tar.gz" gives "gz", without the dot.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return std::unexpected(concat("path \"", path, "\" has no extension"));
    return name.substr(dot + 1);
}

// A later part that starts with a slash does not start over, unlike in path_resolve: "a" and "/b"
// give "a/b". Empty parts are skipped, so a leading one does not make the result absolute, and
// with no parts left the result is ".".
std::string path_join(const std::vector<std::string>& parts)
{
    std::string joined;
    for (const auto& part : parts) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    return path_normalize(joined);
}

std::string path_resolve(const std::vector<std::string>& parts, std::string_view working_folder)
{
    // Only the parts after the last absolute one count, on that one or on the working folder.
    // They are joined once, left to right, so that each is copied once however many a page sends.
    auto after = parts.end();
    // Stops just past the last absolute part, or at the beginning when there is none. For "a",
    // "/b", "..", "c" it stops after "/b", and the result is "/b/../c", normalised to "/c".
    while (after != parts.begin() && !path_is_absolute(*std::prev(after)))
        --after;
    std::string resolved = after == parts.begin() ? std::string(working_folder) : *std::prev(after);
    for (; after != parts.end(); ++after) {
        if (after->empty())
            continue;
        resolved += '/';
        resolved += *after;
    }
    return path_normalize(resolved);
}

std::expected<std::string, std::string> resolve_known_folder(
    std::uint64_t folder, std::string_view tail, const FolderRoots& roots)
{
    // An empty root stays empty, so that the test after the switch can refuse it. With the
    // identifier added, it would look like a folder under "/".
    auto app
        = [&](const std::string& root) { return root.empty() ? root : concat(root, "/", roots.identifier); };
    std::string base;
    switch (static_cast<KnownFolder>(folder)) {
    case KnownFolder::Audio:
        base = roots.music;
        break;
    case KnownFolder::Cache:
        base = roots.cache;
        break;
    case KnownFolder::Config:
        base = roots.config;
        break;
    case KnownFolder::Data:
    case KnownFolder::LocalData:
        base = roots.data;
        break;
    case KnownFolder::Document:
        base = roots.documents;
        break;
    case KnownFolder::Download:
        base = roots.downloads;
        break;
    case KnownFolder::Picture:
        base = roots.pictures;
        break;
    case KnownFolder::Public:
        base = roots.public_share;
        break;
    case KnownFolder::Video:
        base = roots.videos;
        break;
    case KnownFolder::Resource:
    case KnownFolder::Executable:
        base = roots.executable_folder;
        break;
    case KnownFolder::Temp:
        base = roots.temp;
        break;
    case KnownFolder::AppConfig:
        base = app(roots.config);
        break;
    case KnownFolder::AppData:
    case KnownFolder::AppLocalData:
        base = app(roots.data);
        break;
    case KnownFolder::AppCache:
        base = app(roots.cache);
        break;
    case KnownFolder::AppLog:
        // Tested before "/logs" is added, for the same reason. With the data root "/d" and the
        // identifier "x", the folder is "/d/x/logs".
        base = roots.data.empty() ? "" : concat(app(roots.data), "/logs");
        break;
    case KnownFolder::Desktop:
        base = roots.desktop;
        break;
    case KnownFolder::Font:
        base = roots.data.empty() ? "" : concat(roots.data, "/fonts");
        break;
    case KnownFolder::Home:
        base = roots.home;
        break;
    case KnownFolder::Runtime:
        base = roots.runtime;
        break;
    case KnownFolder::Template:
        base = roots.templates;
        break;
    default:
        return std::unexpected(concat("unknown folder ", std::to_string(folder)));
    }
    if (base.empty())
        return std::unexpected(std::string("unknown path"));
    // The tail is joined, not resolved, so "/t" under "/d" gives "/d/t" and does not replace the
    // base.
    return tail.empty() ? path_normalize(base) : path_join({ base, std::string(tail) });
}

// The strings are copied out of GLib, so the result does not depend on its storage. When the
// program's own path cannot be found, the executable folder stays empty and asking for it fails
// later.
FolderRoots user_folder_roots(std::string identifier)
{
    auto program = platform::own_executable_path();
    return FolderRoots {
        .home = text_of(g_get_home_dir()),
        .data = text_of(g_get_user_data_dir()),
        .config = text_of(g_get_user_config_dir()),
        .cache = text_of(g_get_user_cache_dir()),
        .runtime = text_of(g_get_user_runtime_dir()),
        .temp = text_of(g_get_tmp_dir()),
        .executable_folder = program ? std::filesystem::path(*program).parent_path().string() : std::string(),
        .desktop = text_of(g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP)),
        .documents = text_of(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)),
        .downloads = text_of(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)),
        .music = text_of(g_get_user_special_dir(G_USER_DIRECTORY_MUSIC)),
        .pictures = text_of(g_get_user_special_dir(G_USER_DIRECTORY_PICTURES)),
        .public_share = text_of(g_get_user_special_dir(G_USER_DIRECTORY_PUBLIC_SHARE)),
        .templates = text_of(g_get_user_special_dir(G_USER_DIRECTORY_TEMPLATES)),
        .videos = text_of(g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS)),
        .identifier = std::move(identifier),
    };
}

} // namespace framework::detail

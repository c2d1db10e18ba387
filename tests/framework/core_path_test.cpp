/*
 * Checks the path helpers as plain text functions: splitting off the last part, normalising,
 * joining, resolving against a working folder, and turning a folder number into a path. The roots
 * and the working folder are passed in by the tests, so the expected results do not depend on the
 * machine's own folders. Errors are compared through `outcome`, which puts "error: " before the
 * text.
 */
#include "framework/core/path.h"

#include <gtest/gtest.h>

namespace {

using namespace framework::detail;

template <class T> std::string outcome(const std::expected<T, std::string>& result)
{
    return result ? *result : "error: " + result.error();
}

TEST(CorePath, LastPartAndParent)
{
    // A trailing slash or "/." is passed over, so "a/b/./" still ends in "b". A leading dot starts
    // a hidden name, not an extension, and "c.tar.gz" has just "gz". The root has neither a base
    // name nor a parent, while ".." and the empty path have no base name but "." as their parent.
    struct {
        const char* path;
        std::string basename, dirname, extname;
    } cases[] = {
        { "/a/b/c.txt", "c.txt", "/a/b", "txt" },
        { "a/b/", "b", "a", "error: path \"a/b/\" has no extension" },
        { "c.tar.gz", "c.tar.gz", ".", "gz" },
        { ".profile", ".profile", ".", "error: path \".profile\" has no extension" },
        { "/a", "a", "/", "error: path \"/a\" has no extension" },
        { "a/b/./", "b", "a", "error: path \"a/b/./\" has no extension" },
        { "/", "error: path \"/\" has no base name", "error: path \"/\" has no parent folder",
            "error: path \"/\" has no extension" },
        { "..", "error: path \"..\" has no base name", ".", "error: path \"..\" has no extension" },
        { "", "error: path \"\" has no base name", ".", "error: path \"\" has no extension" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(outcome(path_basename(c.path)), c.basename);
        EXPECT_EQ(outcome(path_dirname(c.path)), c.dirname);
        EXPECT_EQ(outcome(path_extname(c.path)), c.extname);
    }
    EXPECT_EQ(outcome(path_basename("/a/c.txt", ".txt")), "c");
    // Removing the suffix here would leave nothing, so the name is kept whole.
    EXPECT_EQ(outcome(path_basename("/a/.txt", ".txt")), ".txt");
}

TEST(CorePath, NormaliseJoinResolve)
{
    // In "a/../../b" the first ".." cancels "a" and the second has nothing left to cancel, so it
    // stays: "../b". Under the root it is dropped instead, and "/../x" becomes "/x". A path with
    // nothing left becomes ".".
    struct {
        const char* path;
        const char* normal;
    } cases[] = {
        { "/a//b/./c/..", "/a/b" },
        { "a/../../b", "../b" },
        // A ".." kept at the front is not undone by the next one.
        { "../../b", "../../b" },
        { "/../x", "/x" },
        { "", "." },
        { "./", "." },
        { "a/", "a" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(path_normalize(c.path), c.normal);
    }
    // Joining does not start again at an absolute part, as resolving does: "/d" is simply
    // appended.
    EXPECT_EQ(path_join({ "/a", "b/../c", "/d" }), "/a/c/d");
    EXPECT_EQ(path_join({ "", "" }), ".");
    struct {
        std::vector<std::string> parts;
        const char* working_folder;
        const char* resolved;
    } resolves[] = {
        { { "a", "/b", "c/../d" }, "/w", "/b/d" },
        { { "x", ".." }, "/w/v", "/w/v" },
        { {}, "/w", "/w" },
        // The last absolute part is where resolving starts; empty parts are passed over.
        { { "/a", "", "/b", "", "c", "" }, "/w", "/b/c" },
        { { "", "a", "", "b" }, "/w", "/w/a/b" },
        { { "a", "/" }, "/w", "/" },
        { { "/", "..", "a" }, "/w", "/a" },
        { { "", "" }, "/w", "/w" },
    };
    for (const auto& c : resolves) {
        SCOPED_TRACE(c.resolved);
        EXPECT_EQ(path_resolve(c.parts, c.working_folder), c.resolved);
    }
    EXPECT_TRUE(path_is_absolute("/x"));
    EXPECT_FALSE(path_is_absolute("x/y"));
}

TEST(CorePath, KnownFolders)
{
    // Not every root is given a value here; folder 6 in the table shows the error for a number
    // that leads to no path with these roots.
    FolderRoots roots;
    roots.home = "/h";
    roots.data = "/h/.local/share";
    roots.config = "/h/.config";
    roots.cache = "/h/.cache";
    roots.temp = "/tmp";
    roots.executable_folder = "/opt/app";
    roots.desktop = "/h/Desktop";
    roots.identifier = "org.example.app";
    // The tail is appended and the result normalised, so "a/../b" ends as "b". The numbers 0 and
    // 24 are refused with an error that names them, unlike 6.
    struct {
        std::uint64_t folder;
        const char* tail;
        std::string expected;
    } cases[] = {
        { 4, "", "/h/.local/share" },
        { 14, "", "/h/.local/share/org.example.app" },
        { 17, "today.log", "/h/.local/share/org.example.app/logs/today.log" },
        { 13, "a/../b", "/h/.config/org.example.app/b" },
        { 16, "", "/h/.cache/org.example.app" },
        { 18, "", "/h/Desktop" },
        { 21, "", "/h" },
        { 12, "", "/tmp" },
        { 11, "", "/opt/app" },
        { 6, "", "error: unknown path" },
        { 0, "", "error: unknown folder 0" },
        { 24, "", "error: unknown folder 24" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(outcome(resolve_known_folder(c.folder, c.tail, roots)), c.expected);
    }
}

} // namespace

#include "src/update/installer_download.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class InstallerDownload : public testing::Test {
protected:
    shell::DownloadProgress state()
    {
        return slot.with_lock([](const shell::DownloadProgress& progress) { return progress; });
    }
    std::string content(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string error_of_begin(std::string_view filename, const fs::path& where)
    {
        auto begun = shell::begin_download(slot, where, filename, 7);
        return begun ? "began " + begun->string() : begun.error();
    }
    std::string outcome_of_finish()
    {
        auto finished = shell::finished_download(slot);
        return finished ? finished->string() : finished.error();
    }
    std::string outcome_of_chunk(std::string_view data)
    {
        auto progress = shell::append_chunk(slot, data);
        return progress ? std::to_string(progress->received) : progress.error();
    }
    static mode_t mode_of(const fs::path& path)
    {
        struct stat info { };
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    test_support::TempFolder root { "kavel-download" };
    fs::path folder = root.path() / "tmp" / "kavel-update";
    shell::DownloadSlot slot;
};

TEST_F(InstallerDownload, BeginMakesAPrivateEmptyFileAndChunksAppendToIt)
{
    auto path = shell::begin_download(slot, folder, "C:\\Users\\u\\Downloads\\My Setup 1.2.exe", 1000);
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, folder / "MySetup1.2.exe");
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(*path), 0600u);
    EXPECT_EQ(content(*path), "");
    EXPECT_EQ(state().path, *path);
    EXPECT_EQ(state().total, 1000u);

    auto progress = shell::append_chunk(slot, "QUJD");
    ASSERT_TRUE(progress) << progress.error();
    EXPECT_EQ(*progress, (shell::UpdateProgress { 3, 1000, 0 }));
    // An empty chunk still reaches the file and reports the unchanged count.
    EXPECT_EQ(outcome_of_chunk(""), "3");
    EXPECT_EQ(outcome_of_chunk("REVG\r\nR0g="), "8");
    EXPECT_EQ(content(*path), "ABCDEFGH");

    // The same name again starts over with an empty file, and a size no longer announced.
    ASSERT_TRUE(shell::begin_download(slot, folder, "MySetup1.2.exe", 0));
    EXPECT_EQ(content(*path), "");
    EXPECT_EQ(state().received, 0u);
    EXPECT_EQ(state().total, 0u);

    // Only an AppImage is started as a program of its own, so only its file may run.
    auto image = shell::begin_download(slot, folder, "Kavel.AppImage", 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(mode_of(*image), 0700u);
}

TEST_F(InstallerDownload, InstallWantsAWholeDownload)
{
    EXPECT_EQ(outcome_of_finish(), "no download in progress");
    EXPECT_EQ(outcome_of_chunk("QUJD"), "no download in progress");
    // The text is decoded before anything else is looked at.
    EXPECT_EQ(outcome_of_chunk("QU-D"), "bad base64");

    auto path = shell::begin_download(slot, folder, "kavel.deb", 6);
    ASSERT_TRUE(path);
    EXPECT_EQ(outcome_of_finish(), "incomplete download");
    EXPECT_EQ(outcome_of_chunk("QUJD"), "3");
    EXPECT_EQ(outcome_of_finish(), "size mismatch");
    EXPECT_EQ(outcome_of_chunk("QUJD"), "6");
    EXPECT_EQ(outcome_of_finish(), path->string());
    EXPECT_EQ(outcome_of_chunk("QUJD"), "9");
    EXPECT_EQ(outcome_of_finish(), "size mismatch");

    // Without an announced size any whole file goes, but only as it was received.
    ASSERT_TRUE(shell::begin_download(slot, folder, "kavel.deb", 0));
    EXPECT_EQ(outcome_of_chunk("QUJD"), "3");
    EXPECT_EQ(outcome_of_finish(), path->string());
    std::ofstream(*path, std::ios::app) << "more";
    EXPECT_EQ(outcome_of_finish(), "incomplete download");
    fs::remove(*path);
    EXPECT_EQ(outcome_of_finish(), "incomplete download");
    EXPECT_EQ(outcome_of_chunk("QUJD"), "No such file or directory");
    EXPECT_EQ(state().received, 3u);
}

TEST_F(InstallerDownload, FailuresLeaveTheSlotAsItWas)
{
    auto path = shell::begin_download(slot, folder, "kavel.exe", 3);
    ASSERT_TRUE(path);
    ASSERT_TRUE(shell::append_chunk(slot, "QUJD"));
    std::ofstream(root.path() / "a-file") << "x";
    struct {
        std::string filename;
        fs::path where;
        std::string expected;
    } cases[] = {
        { "dir/", folder, "bad installer name" },
        { "installer.tar.gz", folder, "unsupported installer kind" },
        { "other.exe", root.path() / "a-file" / "kavel-update", "Not a directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filename);
        EXPECT_EQ(error_of_begin(c.filename, c.where), c.expected);
        EXPECT_EQ(state().path, *path);
        EXPECT_EQ(state().received, 3u);
        EXPECT_EQ(state().total, 3u);
    }
    EXPECT_EQ(outcome_of_chunk("QUJD!"), "bad base64");
    EXPECT_EQ(content(*path), "ABC");
}

TEST_F(InstallerDownload, LinksNeverRedirectTheDownload)
{
    fs::create_directories(folder);
    fs::path outside = root.path() / "outside";
    std::ofstream(outside) << "keep";

    // A link planted under the download's name is replaced, not written through.
    fs::create_symlink(outside, folder / "kavel.exe");
    auto path = shell::begin_download(slot, folder, "kavel.exe", 0);
    ASSERT_TRUE(path) << path.error();
    EXPECT_FALSE(fs::is_symlink(*path));
    EXPECT_EQ(content(outside), "keep");

    // A link put in the file's place later is refused by the chunk and by the install.
    fs::remove(*path);
    fs::create_symlink(outside, *path);
    EXPECT_EQ(outcome_of_chunk("QUJD"), "Too many levels of symbolic links");
    EXPECT_EQ(outcome_of_finish(), "incomplete download");
    EXPECT_EQ(content(outside), "keep");

    // A download folder that is a link is not used at all.
    fs::path elsewhere = root.path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(root.path() / "linked");
    fs::create_directory_symlink(elsewhere, root.path() / "linked" / "kavel-update");
    // The system's word for a link where a folder must be is "Not a directory".
    EXPECT_EQ(error_of_begin("kavel.exe", root.path() / "linked" / "kavel-update"), "Not a directory");
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

} // namespace

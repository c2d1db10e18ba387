#include "shared-signin/src/store/device_lock.h"
#include "shared-signin/src/store/signed_out_marker.h"
#include "shared-signin/src/store/state_dir.h"
#include "tests/shared-signin/lock_files.h"
#include "tests/shared-signin/state_environment.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using shared_signin::acquire_device_lock;
using shared_signin::LockError;

namespace {

mode_t mode_of(const std::filesystem::path& path)
{
    struct stat info { };
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class DeviceLockTest : public testing::Test {
protected:
    test_support::TempFolder m_folder { "kavel-lock-test" };
    std::filesystem::path m_state = m_folder.path() / "a" / "b" / "state";
    std::filesystem::path m_lock_file = m_state / "device.lock";
};

} // namespace

TEST_F(DeviceLockTest, TakeAndReleaseMakesFolderAndRemovesFile)
{
    auto lock = acquire_device_lock(m_state, 0s);
    ASSERT_TRUE(lock) << lock.error().text;
    EXPECT_TRUE(lock->held());
    std::ifstream file(m_lock_file);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, std::to_string(getpid()) + "\n");
    struct stat info { };
    ASSERT_EQ(stat(m_state.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Held: a second taker with no wait still makes its one attempt, and fails.
    auto second = acquire_device_lock(m_state, 0s);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, LockError::Kind::Busy);

    shared_signin::release_device_lock(*lock);
    EXPECT_FALSE(lock->held());
    EXPECT_FALSE(std::filesystem::exists(m_lock_file));
    // Releasing again does nothing, also when another holder has the file now.
    auto third = acquire_device_lock(m_state, 0s);
    ASSERT_TRUE(third);
    shared_signin::release_device_lock(*lock);
    EXPECT_TRUE(std::filesystem::exists(m_lock_file));
}

TEST_F(DeviceLockTest, DroppedGuardReleases)
{
    {
        auto lock = acquire_device_lock(m_state, 0s);
        ASSERT_TRUE(lock);
    }
    EXPECT_FALSE(std::filesystem::exists(m_lock_file));
}

// A guard given another hold lets go of the one it had: its file goes at once, rather than
// keeping every other program out until it goes stale. The moved-in hold stays held.
TEST_F(DeviceLockTest, GuardAssignedOverAHeldLockReleasesIt)
{
    const auto other_state = m_folder.path() / "other" / "state";
    struct {
        const char* name;
        bool same_guard; // assigned to itself, which must neither release nor lose the hold
    } cases[] = {
        { "another guard's hold", false },
        { "its own hold", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = acquire_device_lock(m_state, 0s);
        ASSERT_TRUE(first) << first.error().text;
        auto second = acquire_device_lock(other_state, 0s);
        ASSERT_TRUE(second) << second.error().text;
        auto& target = *first;
        auto& source = c.same_guard ? *first : *second;
        target = std::move(source);
        EXPECT_TRUE(target.held());
        EXPECT_EQ(source.held(), c.same_guard);
        EXPECT_EQ(std::filesystem::exists(m_lock_file), c.same_guard);
        EXPECT_TRUE(std::filesystem::exists(other_state / "device.lock"));
        // The hold that stayed is released by whichever guard has it now.
        shared_signin::release_device_lock(*first);
        shared_signin::release_device_lock(*second);
        EXPECT_FALSE(std::filesystem::exists(m_lock_file));
        EXPECT_FALSE(std::filesystem::exists(other_state / "device.lock"));
        std::filesystem::remove(m_lock_file);
    }
}

TEST_F(DeviceLockTest, StaleOnlyWhenMoreThanTwentySecondsOld)
{
    struct {
        std::chrono::seconds age;
        bool taken;
    } cases[] = {
        { 21s, true }, { 3600s, true }, { 10s, false }, { 19s, false },
        { -60s, false }, // a time ahead of the clock is never stale
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age.count());
        signin_test::plant_lock_file(m_state, c.age);
        auto lock = acquire_device_lock(m_state, 100ms);
        EXPECT_EQ(lock.has_value(), c.taken);
        if (!lock)
            EXPECT_EQ(lock.error().kind, LockError::Kind::Busy);
        else
            shared_signin::release_device_lock(*lock);
        std::filesystem::remove(m_lock_file);
    }
}

TEST_F(DeviceLockTest, WaiterTakesTheLockOnceReleased)
{
    auto lock = acquire_device_lock(m_state, 0s);
    ASSERT_TRUE(lock);
    std::thread holder([&] {
        std::this_thread::sleep_for(200ms);
        shared_signin::release_device_lock(*lock);
    });
    auto waiter = acquire_device_lock(m_state, 3s);
    holder.join();
    EXPECT_TRUE(waiter);
}

// In a shared temporary folder another user could plant the state folder, or a link in its
// place; neither may be used.
TEST_F(DeviceLockTest, RefusesLinkedOrForeignFolder)
{
    auto real = m_folder.path() / "real";
    std::filesystem::create_directories(real);
    auto linked = m_folder.path() / "linked";
    std::filesystem::create_directory_symlink(real, linked);
    auto lock = acquire_device_lock(linked, 0s);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().kind, LockError::Kind::System);
    EXPECT_FALSE(std::filesystem::exists(real / "device.lock"));

    auto foreign = m_folder.path() / "foreign";
    std::filesystem::create_directories(foreign);
    if (chown(foreign.c_str(), getuid() + 1, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "changing a folder's owner needs privileges this run does not have";
    auto foreign_lock = acquire_device_lock(foreign, 0s);
    ASSERT_FALSE(foreign_lock);
    EXPECT_EQ(foreign_lock.error().kind, LockError::Kind::System);
}

TEST_F(DeviceLockTest, PlantedLinkCountsAsAHeldLock)
{
    std::filesystem::create_directories(m_state);
    auto target = m_folder.path() / "target";
    std::filesystem::create_symlink(target, m_lock_file);
    auto lock = acquire_device_lock(m_state, 0s);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().kind, LockError::Kind::Busy);
    EXPECT_FALSE(std::filesystem::exists(target));
}

// A state folder of ours that others may reach (made so by hand, or by a careless tool) is made
// private again before anything in it is used, and what another user planted there while it was
// open counts for nothing: no lock that makes every sign-in busy, no marker that is read.
TEST_F(DeviceLockTest, OpenedUpStateFolderIsMadePrivateAgain)
{
    struct {
        mode_t mode;
        bool others_could_plant;
    } cases[] = {
        { 0777, true },
        { 0770, true },
        { 0703, true },
        { 0755, false },
        { 0750, false },
        { 0701, false },
    };
    const uid_t other = getuid() + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::filesystem::remove_all(m_state);
        std::filesystem::create_directories(m_state);
        // Opens the folder up again, and plants what another user would: a lock that never goes
        // stale (its time lies ahead) and a marker far ahead. Planting needs root; without it
        // only the folder's mode is looked at.
        bool planted = c.others_could_plant && geteuid() == 0;
        auto open_up = [&] {
            if (planted) {
                signin_test::plant_lock_file(m_state, -3600s);
                std::ofstream(m_state / "signed-out-at") << "99999999999999\n";
                ASSERT_EQ(chown(m_lock_file.c_str(), other, static_cast<gid_t>(-1)), 0);
                ASSERT_EQ(chown((m_state / "signed-out-at").c_str(), other, static_cast<gid_t>(-1)), 0);
            }
            ASSERT_EQ(chmod(m_state.c_str(), c.mode), 0);
        };

        open_up();
        auto lock = acquire_device_lock(m_state, 100ms);
        ASSERT_TRUE(lock) << (lock.error().kind == LockError::Kind::Busy ? "busy" : lock.error().text);
        EXPECT_EQ(mode_of(m_state), 0700u);
        shared_signin::release_device_lock(*lock);
        EXPECT_FALSE(std::filesystem::exists(m_lock_file));

        open_up();
        EXPECT_EQ(shared_signin::read_signed_out_at(m_state), 0);
        EXPECT_EQ(mode_of(m_state), 0700u);
        if (planted) {
            EXPECT_FALSE(std::filesystem::exists(m_state / "signed-out-at"));
            EXPECT_FALSE(std::filesystem::exists(m_lock_file));
        }
    }

    // A folder that users share by design (sticky, as the system's temporary folder is) is not
    // ours to close: it is refused, and left as it is.
    std::filesystem::remove_all(m_state);
    std::filesystem::create_directories(m_state);
    ASSERT_EQ(chmod(m_state.c_str(), 01777), 0);
    auto shared = acquire_device_lock(m_state, 0s);
    ASSERT_FALSE(shared);
    EXPECT_EQ(shared.error().kind, LockError::Kind::System);
    EXPECT_EQ(mode_of(m_state), 01777u);
    EXPECT_FALSE(std::filesystem::exists(m_lock_file));
}

namespace {

// Gives `path` and everything under it to `owner`, links themselves rather than their targets.
void give_to(const std::filesystem::path& path, uid_t owner)
{
    ASSERT_EQ(lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path)))
        return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        ASSERT_EQ(lchown(entry.path().c_str(), owner, static_cast<gid_t>(-1)), 0) << entry.path();
}

std::vector<std::filesystem::path> left_aside(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".left-by-user-"))
            found.push_back(entry.path());
    return found;
}

} // namespace

// What another user made in the opened-up folder goes whatever it holds, and nothing outside it
// goes with it: a link in it is removed, never followed. Where the other user's tree is deeper
// than the walk goes, it is moved out of the way instead, so that the lock is free all the same.
TEST_F(DeviceLockTest, AnotherUsersEntriesGoWhateverTheyHold)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making another user's entries needs root";
    const uid_t other = getuid() + 1;
    const auto outside = m_folder.path() / "outside";
    std::filesystem::create_directories(outside / "inner");
    std::ofstream(outside / "kept") << "outside\n";
    std::ofstream(outside / "inner" / "kept") << "outside\n";
    auto file_in = [](const std::filesystem::path& folder) { std::ofstream(folder / "file") << "planted\n"; };
    struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        bool moved_aside;
    } cases[] = {
        { "a folder holding a file",
            [&](const std::filesystem::path& entry) {
                std::filesystem::create_directory(entry);
                file_in(entry);
            },
            false },
        { "a folder holding nested folders",
            [&](const std::filesystem::path& entry) {
                std::filesystem::create_directories(entry / "nested" / "deeper");
                std::filesystem::create_directory(entry / "empty");
                file_in(entry / "nested");
                file_in(entry / "nested" / "deeper");
            },
            false },
        { "a folder holding links out of it",
            [&](const std::filesystem::path& entry) {
                std::filesystem::create_directories(entry / "nested");
                std::filesystem::create_directory_symlink(outside, entry / "to-a-folder");
                std::filesystem::create_directory_symlink(
                    outside / "inner", entry / "nested" / "to-a-folder");
                std::filesystem::create_symlink(outside / "kept", entry / "to-a-file");
                std::filesystem::create_symlink(outside / "missing", entry / "dangling");
            },
            false },
        { "a link to a folder outside",
            [&](const std::filesystem::path& entry) {
                std::filesystem::create_directory_symlink(outside, entry);
            },
            false },
        { "a folder deeper than the walk goes",
            [&](const std::filesystem::path& entry) {
                auto deep = entry;
                for (int level = 0; level < 40; ++level)
                    deep /= "d";
                std::filesystem::create_directories(deep);
                file_in(deep);
                std::filesystem::create_directory_symlink(outside, entry / "to-a-folder");
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_state);
        std::filesystem::create_directories(m_state);
        for (const char* name : { "device.lock", "signed-out-at" }) {
            c.plant(m_state / name);
            give_to(m_state / name, other);
        }
        ASSERT_EQ(chmod(m_state.c_str(), 0777), 0);

        auto lock = acquire_device_lock(m_state, 100ms);
        EXPECT_TRUE(lock) << (lock.error().kind == LockError::Kind::Busy ? "busy" : lock.error().text);
        if (lock)
            shared_signin::release_device_lock(*lock);
        EXPECT_EQ(mode_of(m_state), 0700u);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_lock_file)));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_state / "signed-out-at")));
        EXPECT_EQ(left_aside(m_state).size(), c.moved_aside ? 2u : 0u);
        EXPECT_TRUE(std::filesystem::exists(outside / "kept"));
        EXPECT_TRUE(std::filesystem::exists(outside / "inner" / "kept"));
    }
}

// A user other than root may not empty a folder of someone else's: the folder's owner, here not
// root, moves it out of the way, and the lock is free again.
TEST_F(DeviceLockTest, AnotherUsersFolderThatCannotBeEmptiedIsMovedAside)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a folder of one user with another user's entries in it needs root";
    const uid_t owner = getuid() + 4242;
    const uid_t other = owner + 1;
    const auto home = m_folder.path() / "home";
    const auto state = home / "state";
    std::filesystem::create_directories(state / "device.lock");
    std::ofstream(state / "device.lock" / "file") << "planted\n";
    give_to(home, owner);
    give_to(state / "device.lock", other);
    ASSERT_EQ(chmod(m_folder.path().c_str(), 0711), 0);
    ASSERT_EQ(chmod((state / "device.lock").c_str(), 0755), 0);
    ASSERT_EQ(chmod(state.c_str(), 0777), 0);

    auto id = std::to_string(owner);
    auto held = test_support::run_process(
        { "setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups",
            test_support::build_folder() + "/kavel-signin-worker", "hold-lock", "0" },
        { { "KAVEL_SIGNIN_DIR", state.string() } });
    EXPECT_EQ(held.out, "held\nreleased\n") << held.err;
    EXPECT_EQ(mode_of(state), 0700u);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(state / "device.lock")));
    auto aside = left_aside(state);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(aside.front() / "file"));
}

// KAVEL_SIGNIN_DIR is used as given, so a trailing "/" must make the same private folder.
TEST_F(DeviceLockTest, StateFolderNamedWithTrailingSlashesIsPrivate)
{
    signin_test::Environment restore;
    for (std::string name : { "one/", "two//", "three/four/", "five" }) {
        SCOPED_TRACE(name);
        auto given = (m_folder.path() / "given").string() + "/" + name;
        signin_test::Environment::set("KAVEL_SIGNIN_DIR", given);
        auto state_dir = shared_signin::signin_state_dir();
        auto lock = acquire_device_lock(state_dir, 0s);
        ASSERT_TRUE(lock) << lock.error().text;
        auto folder = std::filesystem::path(given).lexically_normal();
        EXPECT_EQ(mode_of(folder.has_filename() ? folder : folder.parent_path()), 0700u);
        EXPECT_TRUE(std::filesystem::exists(state_dir / "device.lock"));
        shared_signin::release_device_lock(*lock);
        EXPECT_FALSE(std::filesystem::exists(state_dir / "device.lock"));
    }
}

// A holder whose file was taken over (it held past the stale age, or someone removed the file)
// must leave whatever stands at the name now: that is another holder's lock.
TEST_F(DeviceLockTest, ReleaseRemovesOnlyTheFileItMade)
{
    const auto moved = m_state / "device.lock.moved";
    struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> meanwhile;
        bool lock_file_left;
    } cases[] = {
        { "still its own", [](const std::filesystem::path&) {}, false },
        { "removed", [](const std::filesystem::path& file) { std::filesystem::remove(file); }, false },
        { "another holder's, with the same content",
            [](const std::filesystem::path& file) {
                std::filesystem::remove(file);
                std::ofstream(file) << getpid() << "\n";
            },
            true },
        { "moved away, another holder's made",
            [&](const std::filesystem::path& file) {
                std::filesystem::rename(file, moved);
                std::ofstream(file) << "1\n";
            },
            true },
        { "a link in its place",
            [](const std::filesystem::path& file) {
                std::filesystem::remove(file);
                std::filesystem::create_symlink("elsewhere", file);
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lock = acquire_device_lock(m_state, 0s);
        ASSERT_TRUE(lock);
        c.meanwhile(m_lock_file);
        shared_signin::release_device_lock(*lock);
        EXPECT_FALSE(lock->held());
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(m_lock_file)), c.lock_file_left);
        std::filesystem::remove(m_lock_file);
        std::filesystem::remove(moved);
    }
}

#include "shared-signin/src/net/device_lock.h"
#include "tests/signin/lock_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using shared_signin::acquire_device_lock;
using shared_signin::LockError;

namespace {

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
    EXPECT_TRUE(lock->held);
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
    EXPECT_FALSE(lock->held);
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

TEST_F(DeviceLockTest, StaleOnlyWhenMoreThanTwentySecondsOld)
{
    struct {
        std::chrono::seconds age;
        bool taken;
    } cases[] = {
        { 21s, true },
        { 3600s, true },
        { 10s, false },
        { 19s, false },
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

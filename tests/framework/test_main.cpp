#include "test_app.h"

#include <cstdlib>
#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>

namespace {

// Each test program keeps the engine's data in a folder of its own, removed at the end, so that
// programs running side by side share no cookies or storage.
class PrivateDataFolders : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_root = framework_test::scratch_folder();
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::filesystem::path m_root;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PrivateDataFolders);
    return RUN_ALL_TESTS();
}

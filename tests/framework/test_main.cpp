/*
 * Runs the tests with the engine's data folders pointed at a scratch folder, which is removed once
 * they have all finished.
 */
#include "test_app.h"

#include <gtest/gtest.h>

namespace {

class PrivateDataFolders : public ::testing::Environment {
public:
    void SetUp() override { framework_test::use_private_data_folders(); }
    void TearDown() override { framework_test::remove_scratch_folder(); }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PrivateDataFolders);
    return RUN_ALL_TESTS();
}

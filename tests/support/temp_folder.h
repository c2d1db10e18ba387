#pragma once

// A fresh folder of a test's own, removed with everything in it when the value goes.

#include <filesystem>
#include <string_view>

namespace test_support {

class TempFolder {
public:
    explicit TempFolder(std::string_view label = "kavel-test");
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace test_support

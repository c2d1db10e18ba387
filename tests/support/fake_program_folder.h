#pragma once

// A temporary folder of small shell scripts that stand in for system programs, so that a test
// sees exactly which arguments and environment the code under test hands them. The folder is
// put first on a search path: the test's own (ScopedPath) or a child's environment.

#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class FakeProgramFolder {
public:
    // Writes an executable script `name` with `body` after the "#!/bin/sh" line.
    void add(const std::string& name, const std::string& body) const
    {
        auto file = folder() / name;
        std::ofstream(file) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    // A file of the folder, for scripts that leave a record behind.
    std::filesystem::path file(const std::string& name) const { return folder() / name; }
    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The folder first, then the system's usual places.
    std::string search_path() const { return folder().string() + ":/usr/local/bin:/usr/bin:/bin"; }
    const std::filesystem::path& folder() const { return m_folder.path(); }

private:
    test_support::TempFolder m_folder { "kavel-programs" };
};

// Sets PATH for the test's own process while it lives.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& path)
    {
        const char* saved = std::getenv("PATH");
        m_saved = saved ? saved : "";
        setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", m_saved.c_str(), 1); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::string m_saved;
};

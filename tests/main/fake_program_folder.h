#pragma once

// A temporary folder put first on PATH, holding small shell scripts that stand in for system
// programs, so that a test sees exactly which arguments the code under test passes.

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class FakeProgramFolder {
public:
    FakeProgramFolder()
    {
        char pattern[] = "kavel-programs-XXXXXX";
        gchar* made = g_dir_make_tmp(pattern, nullptr);
        m_folder = made;
        g_free(made);
        const char* path = std::getenv("PATH");
        m_saved_path = path ? path : "";
        setenv("PATH", (m_folder.string() + ":" + m_saved_path).c_str(), 1);
    }
    ~FakeProgramFolder()
    {
        setenv("PATH", m_saved_path.c_str(), 1);
        std::filesystem::remove_all(m_folder);
    }

    // Writes an executable script `name` with `body` after the "#!/bin/sh" line.
    void add(const std::string& name, const std::string& body) const
    {
        auto file = m_folder / name;
        std::ofstream(file) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    // Makes PATH hold this folder alone, so that no program of the system is found.
    void only_this_folder() const { setenv("PATH", m_folder.c_str(), 1); }

    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    std::string m_saved_path;
};

/*
 * Makes a uniquely named folder in the system's temporary directory and deletes it when the object
 * is destroyed.
 */
#include "tests/support/temp_folder.h"

#include <glib.h>
#include <stdexcept>
#include <string>

namespace test_support {

TempFolder::TempFolder(std::string_view label)
{
    std::string pattern = std::string(label) + "-XXXXXX";
    GError* error = nullptr;
    gchar* made = g_dir_make_tmp(pattern.c_str(), &error);
    if (!made) {
        std::string message = error ? error->message : "unknown";
        g_clear_error(&error);
        throw std::runtime_error("cannot make a temporary folder: " + message);
    }
    m_path = made;
    g_free(made);
}

TempFolder::~TempFolder()
{
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace test_support

#pragma once

// Lock files as another program would have left them, for the lock's tests.

#include <chrono>
#include <filesystem>
#include <fstream>

namespace signin_test {

// Makes `state_dir`/device.lock whose last-write time lies `age` before now (after it, for a
// negative age).
inline std::filesystem::path plant_lock_file(const std::filesystem::path& state_dir, std::chrono::seconds age)
{
    std::filesystem::create_directories(state_dir);
    auto path = state_dir / "device.lock";
    std::ofstream(path) << "1\n";
    auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(path, now - age);
    return path;
}

} // namespace signin_test

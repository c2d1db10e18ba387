#pragma once

// Starting a downloaded installer in the way its kind needs, and ending the shell soon after so
// that the installer can replace the program's files.

#include "framework/application.h"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace shell {

// Any thread. The program and arguments that start the installer at `path`, chosen by the
// ending of its file name in ASCII lower case: ".exe" and ".msi" through "cmd" and "start" with
// the switches of a silent update, ".appimage" as a program of its own, anything else handed to
// "xdg-open".
std::vector<std::string> installer_command(const std::filesystem::path& path);

// Any thread. Starts the installer's command without waiting for it; its standard output and
// error are discarded, its standard input is inherited, and it goes on running by itself. The
// error is the system's text.
std::expected<void, std::string> start_installer(const std::filesystem::path& path);

// The body of the thread that the installer start leaves behind: after 0.9 seconds it asks the
// application to exit with code 0, or, when the event loop has already gone, ends the process
// with code 0 at once.
void exit_after_installer_start(framework::AppHandle app);

} // namespace shell

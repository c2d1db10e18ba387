/*
 * Tells whether a keyring prompt is on the screen by asking xdotool for visible windows of the
 * class "gcr-prompter". Each output line is one window id, and the wait polls this list until it
 * is empty or not, as asked.
 */
#include "tests/support/keyring_dialog.h"

#include "tests/support/child_process.h"

#include <sstream>
#include <thread>

namespace test_support {

std::vector<std::string> keyring_dialog_windows()
{
    auto found = run_process({ "xdotool", "search", "--onlyvisible", "--class", "gcr-prompter" });
    std::vector<std::string> windows;
    std::istringstream lines(found.out);
    for (std::string window; std::getline(lines, window);)
        if (!window.empty())
            windows.push_back(window);
    return windows;
}

bool keyring_dialog_open()
{
    return !keyring_dialog_windows().empty();
}

bool wait_for_keyring_dialog(DialogState state, std::chrono::seconds limit)
{
    const bool open = state == DialogState::Open;
    // The state is checked before the clock, so even a limit of zero gets one look.
    for (auto end = std::chrono::steady_clock::now() + limit; keyring_dialog_open() != open;) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace test_support

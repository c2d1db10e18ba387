#pragma once

// The keyring's own dialogs (gcr-prompter, as GNOME Keyring opens them) on the test's display,
// seen from outside as another program would: through the X server.

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

// Any thread. The visible windows of the keyring's prompter, as X window ids.
std::vector<std::string> keyring_dialog_windows();

// Any thread. Whether one of them is open.
bool keyring_dialog_open();

enum class DialogState { Open, Closed };

// Any thread. Waits until a dialog is open, or until none is, for at most `limit` (a limit for a
// loaded machine, not a timing); whether that came.
bool wait_for_keyring_dialog(DialogState state, std::chrono::seconds limit);

} // namespace test_support

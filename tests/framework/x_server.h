#pragma once

// What the X server and its window manager made of our windows, read with the standard X tools
// (xdotool, xprop). Any thread but the main one: the main loop must keep running meanwhile.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace framework_test {

struct ToolOutput {
    int status = -1;
    std::string out;
};

ToolOutput run_tool(const std::vector<std::string>& argv);

enum class Visibility { Any, ViewableOnly };

// The X window whose name is exactly `title`.
std::optional<std::string> find_x_window(const std::string& title, Visibility visibility);

// Asks `check` every 100 ms until it holds, at most for `limit`. True when it held.
bool wait_until(const std::function<bool()>& check, std::chrono::milliseconds limit);

} // namespace framework_test

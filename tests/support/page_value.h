#pragma once

// What the current document of a window holds, read by running an expression in it through the
// real web engine: for pages that cannot report to the stand-in themselves.

#include "framework/window.h"

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Any thread but the main one (the main thread runs the expression). The value of `expression`
// in the top-level document of `window`, through JSON; none when the window is gone, the
// expression threw or gave nothing JSON can hold, or no answer came within `limit`.
std::optional<nlohmann::json> page_value(framework::Window window, const std::string& expression,
    std::chrono::milliseconds limit = std::chrono::seconds(10));

// Any thread but the main one. Asks page_value again and again until its value satisfies
// `match`; none when that does not happen within `limit`.
std::optional<nlohmann::json> wait_for_page_value(framework::Window window, const std::string& expression,
    const std::function<bool(const nlohmann::json&)>& match, std::chrono::milliseconds limit);

#pragma once

// The JSON reader's type errors in the wording that pages of this application have always
// received: "invalid type: integer `5`, expected a string", "invalid value: integer `-1`,
// expected u64". Pure functions, any thread.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace framework::detail {

// How a found value is named: "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"abc\"", "sequence", "map".
std::string describe_json_value(const nlohmann::json& value);

// A float written as its shortest round-trip digits: "1.0", "1.5", "1e20", "1.8446744073709552e19".
std::string shortest_float_text(double value);

std::string invalid_type(const nlohmann::json& found, std::string_view expected);
std::string invalid_value(const nlohmann::json& found, std::string_view expected);

} // namespace framework::detail

#pragma once

// Typed reads of one argument of a page call, by key. Every failure is the whole text that the
// page receives:
//   "invalid args `{key}` for command `{command}`: {detail}"
// where the detail is one of
//   "command {command} missing required key {key}"
//   "command {command} expected a value for key {key} but the IPC call used a bytes payload"
//   the JSON reader's type error: "invalid type: integer `5`, expected a string",
//   "invalid value: integer `-1`, expected u64", ...
// Keys are matched exactly; keys a command does not read are ignored. For every optional kind
// an absent key and a JSON null give nullopt, and the command applies its own default.
// All functions are pure and may run on any thread.

#include "framework/command_call.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

using ArgError = std::string;

// A JSON string; absent, null or a body that is not an object gives the missing-key error.
std::expected<std::string, ArgError> read_string(const CommandCall& call, std::string_view key);
// The same string without a copy: a view into the call's body, valid as long as the body. For a
// large text that the command only reads.
std::expected<std::string_view, ArgError> read_string_view(const CommandCall& call, std::string_view key);
std::expected<std::optional<std::string>, ArgError> read_optional_string(
    const CommandCall& call, std::string_view key);
// Any JSON number, converted to the nearest 32-bit float.
std::expected<std::optional<float>, ArgError> read_optional_f32(
    const CommandCall& call, std::string_view key);
// Any JSON number.
std::expected<std::optional<double>, ArgError> read_optional_f64(
    const CommandCall& call, std::string_view key);
// A JSON integer from 0 to 18446744073709551615.
std::expected<std::optional<std::uint64_t>, ArgError> read_optional_u64(
    const CommandCall& call, std::string_view key);

// A JSON integer from 0 to 18446744073709551615; absent or null gives the missing-key error.
std::expected<std::uint64_t, ArgError> read_u64(const CommandCall& call, std::string_view key);
// A JSON boolean; absent or null gives the missing-key error.
std::expected<bool, ArgError> read_bool(const CommandCall& call, std::string_view key);
// A JSON array of strings; absent or null gives the missing-key error.
std::expected<std::vector<std::string>, ArgError> read_string_list(
    const CommandCall& call, std::string_view key);
// Raw bytes: the call's own bytes payload, or a JSON array of integers from 0 to 255 under `key`.
std::expected<std::vector<std::uint8_t>, ArgError> read_bytes(const CommandCall& call, std::string_view key);

// The same reads over a bare body, for code that holds no CommandCall (tests, core services).
std::expected<std::string, ArgError> read_string(
    const InvokeBody& body, std::string_view command, std::string_view key);
std::expected<std::string_view, ArgError> read_string_view(
    const InvokeBody& body, std::string_view command, std::string_view key);
std::expected<std::optional<std::string>, ArgError> read_optional_string(
    const InvokeBody& body, std::string_view command, std::string_view key);
std::expected<std::optional<float>, ArgError> read_optional_f32(
    const InvokeBody& body, std::string_view command, std::string_view key);
std::expected<std::optional<double>, ArgError> read_optional_f64(
    const InvokeBody& body, std::string_view command, std::string_view key);
std::expected<std::optional<std::uint64_t>, ArgError> read_optional_u64(
    const InvokeBody& body, std::string_view command, std::string_view key);

} // namespace framework

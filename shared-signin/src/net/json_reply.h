#pragma once

// What came back from one call to the platform, and how it is read into a JSON value or one of
// the three failures every caller tells apart.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace shared_signin {

enum class ReplyError : uint8_t {
    Refused, // the platform answered 401 or 403
    Unavailable, // not sent, no reply in time, or another status outside 2xx
    BadReply, // a 2xx whose body did not arrive in time, is no JSON, or lacks a required member
};

struct ReceivedReply {
    long status = 0;
    // The whole body; none when it was not read (a status that needs none) or did not arrive
    // whole within its time.
    std::optional<std::string> body;
};

// Any thread. The body as one JSON value with only white space around it, or the failure.
std::expected<nlohmann::json, ReplyError> read_json_reply(const ReceivedReply& reply);

} // namespace shared_signin

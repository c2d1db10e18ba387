#include "shared-signin/src/net/json_reply.h"

#include "shared-signin/src/json/outside_json.h"

namespace shared_signin {

std::expected<nlohmann::json, ReplyError> read_json_reply(const ReceivedReply& reply)
{
    if (reply.status == 401 || reply.status == 403)
        return std::unexpected(ReplyError::Refused);
    if (reply.status < 200 || reply.status > 299)
        return std::unexpected(ReplyError::Unavailable);
    if (!reply.body)
        return std::unexpected(ReplyError::BadReply);
    auto value = parse_outside_json(*reply.body);
    if (!value)
        return std::unexpected(ReplyError::BadReply);
    return std::move(*value);
}

} // namespace shared_signin

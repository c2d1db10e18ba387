#include "shared-signin/src/net/json_reply.h"

namespace shared_signin {

std::expected<nlohmann::json, ReplyError> read_json_reply(const ReceivedReply& reply)
{
    if (reply.status == 401 || reply.status == 403)
        return std::unexpected(ReplyError::Refused);
    if (reply.status < 200 || reply.status > 299)
        return std::unexpected(ReplyError::Unavailable);
    // The JSON library would skip a byte-order mark; a JSON reply has none.
    if (!reply.body || reply.body->starts_with("\xEF\xBB\xBF"))
        return std::unexpected(ReplyError::BadReply);
    nlohmann::json value = nlohmann::json::parse(*reply.body, nullptr, false);
    if (value.is_discarded())
        return std::unexpected(ReplyError::BadReply);
    return value;
}

} // namespace shared_signin

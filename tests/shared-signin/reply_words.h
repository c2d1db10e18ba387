#pragma once

// Names of reply failures, so that tables of cases read as text.

#include "shared-signin/src/net/json_reply.h"

namespace signin_test {

inline const char* reply_word(shared_signin::ReplyError error)
{
    switch (error) {
    case shared_signin::ReplyError::Refused:
        return "refused";
    case shared_signin::ReplyError::Unavailable:
        return "unavailable";
    case shared_signin::ReplyError::BadReply:
        return "bad reply";
    }
    return "?";
}

} // namespace signin_test

#pragma once

// Command bodies end at their first failure, answering the page with its text.

#include "framework/command_call.h"

#include <expected>
#include <optional>
#include <string>
#include <utility>

namespace shell {

// Any thread. The value, or nullopt once the call has been answered with the failure's text.
template <class T>
std::optional<T> value_or_reject(framework::CommandCall& call, std::expected<T, std::string> outcome)
{
    if (!outcome) {
        call.reply.reject(std::move(outcome.error()));
        return std::nullopt;
    }
    return std::move(*outcome);
}

// Any thread. Answers null on success, else the failure's text.
inline void answer(framework::CommandCall& call, const std::expected<void, std::string>& outcome)
{
    if (outcome)
        call.reply.resolve(nullptr);
    else
        call.reply.reject(outcome.error());
}

} // namespace shell

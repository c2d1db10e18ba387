#pragma once

// How far an installer download has come, as the pages hear it through the event
// "kavel://update-progress".

#include "framework/application.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

namespace shell {

inline constexpr std::string_view update_progress_event = "kavel://update-progress";

struct UpdateProgress {
    std::uint64_t received = 0;
    std::uint64_t total = 0; // 0: the page announced no size
    std::int32_t percent = -1; // -1 when no size was announced

    bool operator==(const UpdateProgress&) const = default;
};

// Any thread. The progress after `received` of `total` bytes: the share in whole percent,
// halves rounded away from zero, at most 100 (a download may grow past what was announced).
UpdateProgress make_update_progress(std::uint64_t received, std::uint64_t total);

// Any thread. The payload, its members in the order received, total, percent.
nlohmann::ordered_json update_progress_payload(const UpdateProgress& progress);

// Any thread. Sends the progress to every page and native listener of the event.
void emit_update_progress(const framework::AppHandle& app, const UpdateProgress& progress);

} // namespace shell

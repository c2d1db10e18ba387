#include "src/update/update_progress.h"

#include <algorithm>
#include <cmath>

namespace shell {

UpdateProgress make_update_progress(std::uint64_t received, std::uint64_t total)
{
    if (total == 0)
        return { received, total, -1 };
    double share = static_cast<double>(received) / static_cast<double>(total) * 100.0;
    // std::round takes halves away from zero; the limit comes before the cast, so that a
    // download far larger than announced cannot overflow the integer.
    double percent = std::min(std::round(share), 100.0);
    return { received, total, static_cast<std::int32_t>(percent) };
}

nlohmann::ordered_json update_progress_payload(const UpdateProgress& progress)
{
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["received"] = progress.received;
    payload["total"] = progress.total;
    payload["percent"] = progress.percent;
    return payload;
}

void emit_update_progress(const framework::AppHandle& app, const UpdateProgress& progress)
{
    app.emit_ordered(update_progress_event, update_progress_payload(progress));
}

} // namespace shell

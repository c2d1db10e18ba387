/*
 * Decides for each dropped call whether a log line is due, and counts the suppressed ones for the
 * next line.
 */
#include "framework/detail/ipc/dropped_call_log.h"

namespace framework::detail {

std::optional<std::string> DroppedCallLog::drop(std::int64_t now)
{
    if (m_lines >= first_lines && now - m_last_line < quiet_microseconds) {
        ++m_unwritten;
        return std::nullopt;
    }
    std::string line = "ipc: a call with a wrong invoke key was dropped";
    if (m_unwritten > 0)
        line += " (and " + std::to_string(m_unwritten) + " more since the line before, not written)";
    // The count stops at `first_lines`, so a long run cannot overflow it.
    if (m_lines < first_lines)
        ++m_lines;
    m_last_line = now;
    m_unwritten = 0;
    return line;
}

} // namespace framework::detail

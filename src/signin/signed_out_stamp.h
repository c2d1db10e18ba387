#pragma once

// The sign-out everywhere that this process last took as seen: the value of the sign-out marker
// at that moment, in its unit (milliseconds since 1970). It starts at 0.

#include <atomic>
#include <cstdint>

namespace shell {

// Any thread. Written only by the shared sign-in start, by kavel_signin_forget_here and by the
// sign-out watch; read only by the watch.
extern std::atomic<std::int64_t> LAST_SEEN_SIGNED_OUT_AT;

// Any thread. Takes `marker` as seen, whatever the stamp held before.
void mark_signed_out_seen(std::int64_t marker);

// Any thread. True when `marker` is greater than the stamp and this caller moved the stamp to
// it. Of several callers that meet the same new marker, only one is told to act on it.
bool claim_new_sign_out(std::int64_t marker);

} // namespace shell

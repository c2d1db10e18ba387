#include "src/signin/signed_out_stamp.h"

namespace shell {

std::atomic<std::int64_t> LAST_SEEN_SIGNED_OUT_AT { 0 };

void mark_signed_out_seen(std::int64_t marker)
{
    LAST_SEEN_SIGNED_OUT_AT.exchange(marker);
}

bool claim_new_sign_out(std::int64_t marker)
{
    // The focus listener and the poller may meet the same marker at once; the exchange that
    // succeeds is the one that clears the window, so it is cleared and reloaded once.
    std::int64_t seen = LAST_SEEN_SIGNED_OUT_AT.load();
    while (marker > seen)
        if (LAST_SEEN_SIGNED_OUT_AT.compare_exchange_weak(seen, marker))
            return true;
    return false;
}

} // namespace shell

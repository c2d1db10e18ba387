#include "shared-signin/src/net/signin_calls.h"
#include "shared-signin/src/session/shared_signin.h"
#include "shared-signin/src/store/device_lock.h"
#include "shared-signin/src/store/signed_out_marker.h"

#include <algorithm>
#include <limits>

namespace shared_signin {

std::expected<bool, SigninError> sign_out_everywhere(SharedSignin& signin)
{
    auto lock = acquire_device_lock(signin.state_dir, signin.lock_wait);
    if (!lock)
        return std::unexpected(SigninError::busy());
    // The guard releases the lock on every return below; the vault's calls end by its deadline.
    auto record = read_shared_record(signin, lock->deadline);
    if (!record)
        return std::unexpected(SigninError::no_vault());
    if (*record)
        logout_everywhere(signin.http, (*record)->refresh_token);
    if (!delete_vault_record(signin, lock->deadline))
        return std::unexpected(SigninError::no_vault());
    // The marker only grows, even when the wall clock stands still or goes back.
    int64_t previous = read_signed_out_at(signin.state_dir);
    int64_t next = previous == std::numeric_limits<int64_t>::max() ? previous : previous + 1;
    write_signed_out_at(signin.state_dir, std::max(now_millis(), next));
    release_device_lock(*lock);
    return record->has_value();
}

} // namespace shared_signin

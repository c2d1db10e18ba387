#include "shared-signin/src/session/shared_signin.h"
#include "shared-signin/src/store/state_dir.h"

namespace shared_signin {

SharedSignin make_shared_signin()
{
    auto state_dir = signin_state_dir();
    auto names = vault_names();
    return SharedSignin {
        .vault_service = std::move(names.service),
        .vault_account = std::move(names.account),
        .state_dir = std::move(state_dir),
        .lock_wait = std::chrono::seconds(3),
        .http = signin_http_client(),
    };
}

} // namespace shared_signin

#include "src/signin/signout_watch.h"

namespace shell {

// This build has no sign-out marker to watch, so neither trigger has anything to act on.
void register_signout_focus_listener(framework::Window, std::string) { }

void shared_signin_poller(framework::Window, std::string) { }

} // namespace shell

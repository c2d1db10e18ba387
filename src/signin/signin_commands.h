#pragma once

// The sign-in commands: a page reads and changes the shared sign-in through them. All but
// kavel_signin_forget answer only the application's own page (the main window on the panel
// host over HTTPS), and every one of them answers false (or `signed_in` false) at once when
// shared sign-in is off.

#include "framework/command_call.h"

namespace shell {

// Main thread. Replies {"signed_in": bool}: whether the vault holds a valid shared record. It
// reads the vault on this thread, without the device lock.
void kavel_signin_state(framework::CommandCall& call);

// Main thread. The caller's checks run at once; the vault and network work runs on the
// blocking pool, and the reply follows from there. Each replies true, or its failure's word.
void kavel_signin_mint(framework::CommandCall& call);
void kavel_signin_share(framework::CommandCall& call);

// Main thread. Signs out everywhere for any caller that the access rules let through: replies
// whether a record was removed, or the failure's word.
void kavel_signin_forget(framework::CommandCall& call);

// Main thread. Signs out everywhere as kavel_signin_forget does, then takes the new sign-out as
// seen, clears the calling web view's browsing data and sends it to the built-in panel address.
void kavel_signin_forget_here(framework::CommandCall& call);

} // namespace shell

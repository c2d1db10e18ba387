/*
 * Compares the sign-out marker with the process-wide stamp and, on a newer one, clears the main
 * window and loads the panel again. The focus listener and the poller both go through
 * check_signed_out_elsewhere, and the claim on the stamp lets one of them act on a given marker.
 * The poller alone uses the returned boolean, as its signal to stop.
 */
#include "src/signin/signout_watch.h"

#include "platform/url/url.h"
#include "shared-signin/src/store/signed_out_marker.h"
#include "shared-signin/src/store/state_dir.h"
#include "src/signin/signed_out_stamp.h"
#include "src/signin/signin_log.h"

#include <chrono>
#include <thread>

namespace shell {

namespace {

constexpr auto poll_interval = std::chrono::seconds(1) + std::chrono::nanoseconds(500'000'000);

} // namespace

bool check_signed_out_elsewhere(framework::Window& main_window, const std::string& panel_address)
{
    // The claim moves the stamp before the clearing and the load, so neither is tried again for
    // the same marker.
    if (claim_new_sign_out(shared_signin::read_signed_out_at(shared_signin::signin_state_dir()))) {
        signin_log("signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
        // The load below waits for the clearing, so the page comes back without a session.
        (void)main_window.clear_browsing_data();
        if (auto address = platform::parse_url(panel_address))
            return main_window.navigate(address->href()).has_value();
    }
    return main_window.url().has_value();
}

framework::WindowEventListener signout_focus_listener(
    framework::Window main_window, std::string panel_address)
{
    // Mutable because the check takes the captured window by non-const reference.
    return
        [main_window, panel_address = std::move(panel_address)](const framework::WindowEvent& event) mutable {
            if (event.kind == framework::WindowEventKind::Focused)
                (void)check_signed_out_elsewhere(main_window, panel_address);
        };
}

void register_signout_focus_listener(framework::Window main_window, std::string panel_address)
{
    (void)main_window.on_event(signout_focus_listener(main_window, std::move(panel_address)));
}

void poll_for_signout_elsewhere(framework::Window main_window, std::string panel_address)
{
    do
        std::this_thread::sleep_for(poll_interval);
    while (check_signed_out_elsewhere(main_window, panel_address));
}

} // namespace shell

#include "src/shell/setup_shell.h"

#include "config/installer_registry_keys.h"
#include "platform/expected/try.h"
#include "platform/process/broken_invariant.h"
#include "platform/process/detached_thread.h"
#include "src/commands/display_name.h"
#include "src/offline/offline_page.h"
#include "src/shell/boot_language.h"
#include "src/shell/main_window.h"
#include "src/signin/gate_fallback.h"
#include "src/signin/shared_session_start.h"
#include "src/signin/signout_watch.h"
#include "src/update/download_slot.h"

namespace shell {

std::expected<void, std::string> setup_shell(
    framework::AppHandle app, std::string title, const std::string& panel_address)
{
    // A slot registered before keeps its place; the new one is dropped.
    app.manage(DownloadSlot {});

    std::string start_address = resume_shared_session(panel_address).value_or(panel_address);

    auto location = first_location(start_address);
    if (!location)
        platform::abort_on_broken_invariant("invalid start address: " + location.error());

    std::string boot_language = read_boot_language(config::installer_registry_keys(app.config()));

    framework::Window main_window = TRY(app.create_window(main_window_options(std::move(*location),
        { .title = std::move(title),
            .panel_address = panel_address,
            .boot_language = std::move(boot_language) })));

    if (is_web_address(panel_address))
        install_offline_page(main_window, display_name(), panel_address);

    if (shared_signin_enabled()) {
        register_signout_focus_listener(main_window, panel_address);
        platform::spawn_detached_thread(
            [main_window, panel_address] { poll_for_signout_elsewhere(main_window, panel_address); });
    }

    platform::spawn_detached_thread([main_window] { gate_watchdog(main_window); });
    return {};
}

} // namespace shell

#include "src/windows/panel_window.h"

#include "framework/command_args.h"
#include "src/commands/command_failure.h"
#include "src/commands/command_task.h"
#include "src/commands/start_script.h"
#include "src/windows/bridge_and_guard_script.h"
#include "src/windows/opened_address.h"
#include "src/windows/window_label.h"
#include "src/windows/window_size.h"

#include <mutex>

namespace shell {

namespace {

// The maker's name in Persian script.
constexpr std::string_view default_title = "کاول";

// Held from the look-up of a label to the end of the build of its window, so that two calls
// for the same new label build one window and bring it to the front, rather than the second
// failing on a label that has just been taken.
std::mutex& label_lookup_mutex()
{
    static std::mutex mutex;
    return mutex;
}

void open_window_task(framework::CommandCall& call)
{
    auto url = value_or_reject(call, framework::read_string(call, "url"));
    if (!url)
        return;
    auto size = read_requested_size(call);
    if (!size)
        return;
    auto label = value_or_reject(call, framework::read_optional_string(call, "label"));
    if (!label)
        return;
    auto title = value_or_reject(call, framework::read_optional_string(call, "title"));
    if (!title)
        return;

    // Checked before any window is looked at, so a refused address leaves every window alone.
    auto checked = value_or_reject(call,
        check_opened_address(*url, OpenedIn::Window,
            { .no_panel_address = "kavel_open_window: no panel address",
                .bad_address = "kavel_open_window: bad address",
                .foreign_host = "kavel_open_window: foreign host refused" }));
    if (!checked)
        return;

    PanelWindowRequest request {
        .label = panel_window_label(*label),
        .address = checked->address.href(),
        .title = std::move(*title),
        .size = *size,
    };
    std::lock_guard lock(label_lookup_mutex());
    if (auto open = call.app.window(request.label)) {
        // The open window keeps its address, size and title.
        (void)open->show();
        (void)open->set_focus();
        call.reply.resolve(nullptr);
        return;
    }
    auto built
        = value_or_reject(call, call.app.create_window(panel_window_options(request, checked->panel.href())));
    if (!built)
        return;
    // The window manager may have given the focus elsewhere while the window was mapped.
    (void)built->set_focus();
    call.reply.resolve(nullptr);
}

} // namespace

std::string panel_window_start_script(std::string_view builtin_panel_href)
{
    return start_script({ { "__KV_PANEL_URL", builtin_panel_href } }, bridge_and_guard_script());
}

framework::WindowOptions panel_window_options(
    const PanelWindowRequest& request, std::string_view builtin_panel_href)
{
    framework::WindowOptions options;
    options.label = request.label;
    options.location = framework::WindowLocation::external(request.address);
    options.title = request.title.value_or(std::string(default_title));
    options.inner_size = clamped_size(request.size, new_panel_window_range);
    options.visible = true;
    options.focus = true;
    options.start_scripts = { panel_window_start_script(builtin_panel_href) };
    return options;
}

void kavel_open_window(framework::CommandCall& call)
{
    spawn_command_task(call, open_window_task);
}

} // namespace shell

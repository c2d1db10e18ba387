#include "src/shell/shell_application.h"

#include "config/builtin_assets.h"
#include "config/settings/build_settings.h"
#include "src/shell/command_dispatcher.h"
#include "src/shell/context_thread.h"
#include "src/shell/setup_shell.h"

namespace shell {

framework::AppBuilder shell_app_builder(std::string title, const std::string& panel_address)
{
    framework::AppBuilder builder;
    builder.invoke_handler([](framework::CommandCall& call) { return dispatch_app_command(call); });
    builder.setup([title = std::move(title), &panel_address](framework::AppHandle app) mutable {
        return setup_shell(std::move(app), std::move(title), panel_address);
    });
    // Empty in the product; the test variant trusts the local stand-in's certificate.
    builder.extra_ca_file(config::build_settings().extra_ca_file);
    return builder;
}

std::expected<framework::Application, std::string> build_shell_application(
    std::string title, const std::string& panel_address)
{
    framework::AppBuilder builder = shell_app_builder(std::move(title), panel_address);
    framework::config::AppContext context = build_app_context_on_own_thread(config::builtin_assets());
    return builder.build(std::move(context));
}

} // namespace shell

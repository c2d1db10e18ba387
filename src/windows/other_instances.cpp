#include "src/windows/other_instances.h"

#include "framework/command_args.h"
#include "platform/expected/try.h"
#include "platform/process/child_start.h"
#include "platform/system/own_executable.h"
#include "src/commands/command_failure.h"
#include "src/windows/opened_address.h"

namespace shell {

std::expected<void, std::string> start_other_instance(const std::string& address)
{
    auto program = TRY(platform::own_executable_path());
    // An argument list and no shell between: the address reaches the new instance as one
    // argument, whatever characters it holds. Descriptors other than the standard streams are
    // not handed on.
    TRY(platform::start_child({ program, address }, G_SUBPROCESS_FLAGS_STDIN_INHERIT));
    // GLib reaps the child when it ends; dropping our handle does not wait for it.
    return {};
}

void kavel_open_app_window(framework::CommandCall& call)
{
    auto url = value_or_reject(call, framework::read_string(call, "url"));
    if (!url)
        return;
    auto checked = value_or_reject(call,
        check_opened_address(*url, OpenedIn::OtherInstance,
            { .no_panel_address = "kavel_open_app_window: no panel address",
                .bad_address = "bad address",
                .foreign_host = "foreign host refused" }));
    if (!checked)
        return;
    // The parser's form: a scheme or host typed in capitals reaches the instance in lower case.
    answer(call, start_other_instance(checked->address.href()));
}

} // namespace shell

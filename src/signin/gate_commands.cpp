#include "src/signin/gate_commands.h"

#include "src/commands/own_page.h"

namespace shell {

std::atomic<bool> GATE_REPORTED { false };

namespace {

void report_gate(framework::CommandCall& call)
{
    auto window = framework::calling_window(call);
    if (!window) {
        call.reply.reject(window.error());
        return;
    }
    if (!is_own_page(*window)) {
        call.reply.reject("gate: not the application's own page");
        return;
    }
    // Set before the window is shown, and kept even when showing fails: the page has decided,
    // and the fallback must not draw its offline wall over that decision.
    GATE_REPORTED.exchange(true);
    auto shown = window->show();
    if (!shown) {
        call.reply.reject(shown.error());
        return;
    }
    call.reply.resolve(nullptr);
}

} // namespace

void kavel_gate_open(framework::CommandCall& call)
{
    report_gate(call);
}

void kavel_gate_show(framework::CommandCall& call)
{
    report_gate(call);
}

} // namespace shell

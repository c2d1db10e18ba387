#include "tests/signin/in_process_shell.h"

#include "config/builtin_assets.h"
#include "src/shell/command_dispatcher.h"
#include "src/shell/context_thread.h"
#include "src/shell/shell_application.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

InProcessShell::InProcessShell(const E2eWorld& world)
{
    for (const auto& [name, value] : world.environment())
        setenv(name.c_str(), value.c_str(), 1);
}

void InProcessShell::answer(const std::string& command, framework::CommandResult result)
{
    std::lock_guard lock(m_mutex);
    m_answers.insert_or_assign(command, std::move(result));
}

bool InProcessShell::take(framework::CommandCall& call)
{
    std::optional<framework::CommandResult> answer;
    {
        std::lock_guard lock(m_mutex);
        const auto* args = call.body.json();
        m_calls.push_back(
            { call.name, args ? *args : nlohmann::json(), call.webview.label, call.webview.url });
        if (auto found = m_answers.find(call.name); found != m_answers.end())
            answer = found->second;
    }
    m_changed.notify_all();
    if (answer) {
        call.reply.send(std::move(*answer));
        return true;
    }
    return shell::dispatch_app_command(call);
}

std::vector<RecordedCall> InProcessShell::calls(const std::string& command) const
{
    std::lock_guard lock(m_mutex);
    std::vector<RecordedCall> found;
    for (const auto& call : m_calls)
        if (call.name == command)
            found.push_back(call);
    return found;
}

std::optional<RecordedCall> InProcessShell::wait_for_call(
    const std::string& command, std::size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    std::optional<RecordedCall> last;
    m_changed.wait_for(lock, limit, [&] {
        std::size_t seen = 0;
        for (const auto& call : m_calls)
            if (call.name == command && ++seen == count)
                last = call;
        return last.has_value();
    });
    return last;
}

bool InProcessShell::run(const std::string& panel_address,
    const std::function<void(framework::AppHandle app, framework::Window main)>& driver)
{
    framework::AppBuilder builder = shell::shell_app_builder("Worldloom", panel_address);
    builder.invoke_handler([this](framework::CommandCall& call) { return take(call); });
    auto application = builder.build(shell::build_app_context_on_own_thread(config::builtin_assets()));
    if (!application) {
        ADD_FAILURE() << application.error();
        return false;
    }
    framework::AppHandle app = application->handle();
    std::thread driving([&] {
        std::optional<framework::Window> main;
        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             !(main = app.window("main")) && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(20ms);
        if (main)
            driver(app, *main);
        else
            ADD_FAILURE() << "the main window was never made";
        app.exit(0);
    });
    auto code = application->run();
    driving.join();
    if (!code) {
        ADD_FAILURE() << code.error();
        return false;
    }
    return true;
}

nlohmann::json wait_for_page_to_show(framework::Window window, const std::string& expression,
    const nlohmann::json& expected, std::chrono::milliseconds limit)
{
    nlohmann::json last;
    wait_for_page_value(
        window, expression,
        [&](const nlohmann::json& value) {
            last = value;
            return value == expected;
        },
        limit);
    return last;
}

#pragma once

// The shell's own application run inside the test's process, with the real setup step,
// dispatcher, web engine and X display, so that a test can read the main window's page and
// state directly. Every page call passes a recorder first; a test may answer chosen commands
// itself (the sign-in commands, whose own behaviour is tested elsewhere) and leaves the rest,
// the gate commands among them, to the shell's dispatcher. One application per process.

#include "framework/application.h"
#include "framework/command_call.h"
#include "tests/support/e2e_world.h"
#include "tests/support/page_value.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct RecordedCall {
    std::string name;
    nlohmann::json args; // null for a byte body
    std::string label;
    std::string url;
};

class InProcessShell {
public:
    // Puts the world's environment into this process, where the test variant's settings read it.
    explicit InProcessShell(const E2eWorld& world);

    // Any thread. From now on `command` is answered with `result` before the dispatcher sees it.
    void answer(const std::string& command, framework::CommandResult result);

    // Main thread. Builds and runs the application on `panel_address` and runs `driver` on a
    // thread of its own with the main window once it exists. The loop ends when the driver
    // returns. False (with a test failure) when the application could not be built or run.
    bool run(const std::string& panel_address,
        const std::function<void(framework::AppHandle app, framework::Window main)>& driver);

    // Any thread. The calls of `command` recorded so far, in order.
    std::vector<RecordedCall> calls(const std::string& command) const;
    // Waits until `count` calls of `command` have been recorded and returns the last of them.
    std::optional<RecordedCall> wait_for_call(const std::string& command, std::size_t count = 1,
        std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

private:
    bool take(framework::CommandCall& call);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<RecordedCall> m_calls;
    std::map<std::string, framework::CommandResult> m_answers;
};

// Any thread but the main thread. Asks page_value until `expression` gives `expected`, and
// returns the last value seen (null when there was none), for a failing comparison to show.
nlohmann::json wait_for_page_to_show(framework::Window window, const std::string& expression,
    const nlohmann::json& expected, std::chrono::milliseconds limit = std::chrono::seconds(30));

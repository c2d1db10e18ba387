// The desktop bridge and launcher guard run a second and third time in a document that has them
// already, inside the shell's application in the test's own process: the bridge stays one
// listener, so one ping gets one answer and one speak message speaks once, and the guard does not
// judge the document again, although its address is now the launcher's.

#include "src/shell/shell_application.h"
#include "src/windows/bridge_and_guard_script.h"
#include "tests/speech/speech_programs.h"
#include "tests/support/e2e_world.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(DesktopBridgeInProcess, InstallsOnceInADocument)
{
    E2eWorld world;
    SpeechPrograms speech(world.programs());
    speech.give_both();
    for (const auto& [name, value] : world.environment())
        setenv(name.c_str(), value.c_str(), 1);

    nlohmann::json first = nlohmann::json::array({ { { "tag", "first_ping" },
        { "data", { { "type", "kavel.tts.ping" } } }, { "until", "kavel.tts.pong" } } });
    // The setup step holds the panel address by reference for the whole run.
    const std::string panel_address = world.origin() + "/app/inprocess?posts=" + query_value(first.dump());
    auto application = shell::build_shell_application("Worldloom", panel_address);
    ASSERT_TRUE(application) << application.error();
    framework::AppHandle app = application->handle();

    std::optional<nlohmann::json> again, spoken;
    std::thread driver([&] {
        // The window exists once its page has answered.
        bool first_answered = world.wait_for("posted", "first_ping", 60s).has_value();
        auto window = app.window("main");
        if (window && first_answered) {
            // The page's own helpers are globals of its document, so a later script reaches them.
            // The document's address becomes the launcher's, which a guard that judged it anew
            // would send back to the panel.
            std::string script = "history.replaceState(null, '', '/');\n";
            script += shell::bridge_and_guard_script();
            script += "\n;";
            script += shell::bridge_and_guard_script();
            script += "\n;exchangeAll([{ tag: 'again', data: { type: 'kavel.tts.ping' } },"
                      " { tag: 'spoken', data: { type: 'kavel.tts.speak', text: 'once' } }]);";
            if (window->eval(script)) {
                again = world.wait_for("posted", "again", 30s);
                spoken = world.wait_for("posted", "spoken", 30s);
            }
        }
        // A window that was never shown has nothing on the screen to close; the loop must end
        // whatever went wrong above, for the test to report it.
        if (!window || !window->show() || !window->close())
            app.exit(1);
    });
    auto code = application->run();
    driver.join();
    ASSERT_TRUE(code) << code.error();

    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["received"], nlohmann::json::array({ "kavel.tts.pong" }));
    EXPECT_EQ(world.standin().requests_to("/app/inprocess").size(), 1u);
    ASSERT_TRUE(spoken);
    auto records = speech.records_once(4);
    EXPECT_EQ(records,
        (std::vector<SpeechPrograms::Record> { SpeechPrograms::probe(), SpeechPrograms::probe(),
            SpeechPrograms::cancel(), { "spd-say", "-r", "0", "-l", "fa", "--", "once" } }));
}

} // namespace

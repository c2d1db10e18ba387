// The desktop bridge in the main window of the shell program: the panel's speech messages,
// posted as a panel posts them, answered through the native speech commands, with stand-in
// speech programs on the shell's search path.

#include "tests/speech/speech_page_test.h"

namespace {

using DesktopBridge = SpeechPageFixture;

const nlohmann::json ping = { { "type", "kavel.tts.ping" } };
const nlohmann::json pong = nlohmann::json::array({ "kavel.tts.pong" });
const nlohmann::json nothing = nlohmann::json::array();

nlohmann::json post(const std::string& tag, nlohmann::json data)
{
    return { { "tag", tag }, { "data", std::move(data) } };
}
nlohmann::json speak_message(nlohmann::json fields)
{
    fields["type"] = "kavel.tts.speak";
    return fields;
}

std::string repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

TEST_F(DesktopBridge, AnswersThePanelThroughTheNativeSpeech)
{
    speech.give_both();
    const std::string grin = "\xf0\x9f\x98\x80"; // two UTF-16 code units
    nlohmann::json posts = nlohmann::json::array({
        // The first ping waits for the shell's answer to the bridge's probe.
        { { "tag", "first_ping" }, { "data", ping }, { "until", "kavel.tts.pong" } },
        post("ping", ping),
        post("plain", speak_message({ { "text", "  hello  " } })),
        // Cut to 400 code units first, then trimmed.
        post("long", speak_message({ { "text", "  " + std::string(498, 'b') } })),
        post("spaces_then_word", speak_message({ { "text", std::string(400, ' ') + "word" } })),
        post("blank", speak_message({ { "text", " \n\t " } })),
        post("not_text", speak_message({ { "text", 5 } })),
        // A cut that would split a surrogate pair keeps the whole pairs before it; a pair that
        // ends exactly at the cut is kept whole. (The page's address holds every post and has
        // room for some 8000 characters, of which each of these pairs takes twelve.)
        post("pairs", speak_message({ { "text", "a" + repeat(grin, 200) } })),
        post("pair_at_the_cut", speak_message({ { "text", std::string(398, 'c') + grin + "d" } })),
        post("rate_2", speak_message({ { "text", "r2" }, { "rate", 2 } })),
        post("rate_half", speak_message({ { "text", "r05" }, { "rate", 0.5 } })),
        post("rate_over", speak_message({ { "text", "r25" }, { "rate", 2.5 } })),
        post("rate_zero", speak_message({ { "text", "r0" }, { "rate", 0 } })),
        post("rate_negative", speak_message({ { "text", "rneg" }, { "rate", -1 } })),
        post("rate_string", speak_message({ { "text", "rstr" }, { "rate", "1.5" } })),
        post("lang_empty", speak_message({ { "text", "lempty" }, { "lang", "" } })),
        post("lang_en", speak_message({ { "text", "len" }, { "lang", "en-US" } })),
        post("lang_number", speak_message({ { "text", "lnum" }, { "lang", 5 } })),
        post("stop", { { "type", "kavel.tts.stop" } }),
        // Not the bridge's messages: none is answered or spoken.
        post("string", "kavel.tts.ping"),
        post("number", 5),
        post("null", nullptr),
        post("no_dot", { { "type", "kavel.tts" } }),
        post("unknown", { { "type", "kavel.tts.unknown" } }),
        post("pong", { { "type", "kavel.tts.pong" } }),
    });
    // Frames of the maker's subdomain and of 127.0.0.1 are heard; a look-alike host and an
    // opaque origin are not.
    nlohmann::json frame_posts = nlohmann::json::array(
        { post("frame_ping", ping), post("frame_speak", speak_message({ { "text", "from a frame" } })) });
    std::string subdomain = world.origin(E2eWorld::subdomain_host);
    std::string loopback = world.origin("127.0.0.1");
    std::string lookalike = world.origin(E2eWorld::lookalike_prefix_host);
    auto shell = launch({ world.origin() + "/app/probe?" + posts_query(posts)
        + "&frame_posts=" + query_value(frame_posts.dump())
        + "&frames=" + query_value(subdomain + "," + loopback + "," + lookalike) + ",sandboxed" });

    auto globals = first_page_globals(*shell);
    EXPECT_EQ(globals["desktop"], true);
    EXPECT_EQ(globals["bridge_installed"], true);

    for (const auto& p : posts) {
        std::string tag = p["tag"];
        bool answered = tag == "first_ping" || tag == "ping";
        EXPECT_EQ(report(*shell, "posted", tag)["received"], answered ? pong : nothing) << tag;
    }
    auto frame_report = [&](const std::string& origin) {
        auto found = world.wait_for_report([&](const nlohmann::json& r) {
            return r.value("kind", "") == "posted" && r.value("tag", "") == "frame_speak"
                && r.value("origin", "") == origin;
        });
        EXPECT_TRUE(found) << origin << "\n" << shell->standard_error();
        auto pinged = world.wait_for_report([&](const nlohmann::json& r) {
            return r.value("kind", "") == "posted" && r.value("tag", "") == "frame_ping"
                && r.value("origin", "") == origin;
        });
        return pinged.value_or(nlohmann::json::object())["received"];
    };
    EXPECT_EQ(frame_report(subdomain), pong);
    EXPECT_EQ(frame_report(loopback), pong);
    EXPECT_EQ(frame_report(lookalike), nothing);
    EXPECT_EQ(frame_report("null"), nothing);

    // One probe for the process, then a probe and a cancel before each text, and a probe and a
    // cancel for the stop.
    Records spoken {
        speak({ "-r", "0", "-l", "fa", "--", "hello" }),
        speak({ "-r", "0", "-l", "fa", "--", std::string(398, 'b') }),
        speak({ "-r", "0", "-l", "fa", "--", "a" + repeat(grin, 199) }),
        speak({ "-r", "0", "-l", "fa", "--", std::string(398, 'c') + grin }),
        speak({ "-r", "100", "-l", "fa", "--", "r2" }),
        speak({ "-r", "-50", "-l", "fa", "--", "r05" }),
        speak({ "-r", "0", "-l", "fa", "--", "r25" }),
        speak({ "-r", "0", "-l", "fa", "--", "r0" }),
        speak({ "-r", "0", "-l", "fa", "--", "rneg" }),
        speak({ "-r", "0", "-l", "fa", "--", "rstr" }),
        speak({ "-r", "0", "-l", "", "--", "lempty" }),
        speak({ "-r", "0", "-l", "en", "--", "len" }),
        speak({ "-r", "0", "-l", "fa", "--", "lnum" }),
        speak({ "-r", "0", "-l", "fa", "--", "from a frame" }),
        speak({ "-r", "0", "-l", "fa", "--", "from a frame" }),
    };
    Records expected = spoken;
    expected.push_back(SpeechPrograms::probe());
    for (std::size_t i = 0; i < spoken.size() + 1; ++i) {
        expected.push_back(SpeechPrograms::probe());
        expected.push_back(SpeechPrograms::cancel());
    }
    EXPECT_EQ(sorted(speech.records_once(expected.size())), sorted(expected));
}

TEST_F(DesktopBridge, WithoutNativeSpeechThePanelHearsNothing)
{
    speech.give_which();
    nlohmann::json posts = nlohmann::json::array({
        post("ping", ping),
        post("ping_again", ping),
        post("speak", speak_message({ { "text", "hello" } })),
        post("stop", { { "type", "kavel.tts.stop" } }),
    });
    auto shell = launch({ world.origin() + "/app/probe?" + posts_query(posts) }, stand_ins_only());
    for (const char* tag : { "ping", "ping_again", "speak", "stop" })
        EXPECT_EQ(report(*shell, "posted", tag)["received"], nothing) << tag;
    // The one probe of the document; a known absence sends neither speech nor stop.
    EXPECT_EQ(speech.records(), Records { SpeechPrograms::probe() });
}

TEST_F(DesktopBridge, APageTheAccessRulesDoNotCoverIsNeverAnswered)
{
    speech.give_both();
    nlohmann::json posts = nlohmann::json::array({
        post("stop_first", { { "type", "kavel.tts.stop" } }),
        post("ping", ping),
        post("ping_again", ping),
        post("speak", speak_message({ { "text", "hello" } })),
    });
    // The main window moves on to a host that only looks like the panel host.
    std::string page = world.origin(E2eWorld::lookalike_prefix_host) + "/app/probe?" + posts_query(posts);
    auto shell = launch({ world.origin() + "/app/probe?next=" + query_value(page) });
    auto globals = world.wait_for_report([&](const nlohmann::json& r) {
        return r.value("kind", "") == "globals" && r.value("href", "") == page;
    });
    ASSERT_TRUE(globals) << shell->standard_error();
    EXPECT_EQ((*globals)["desktop"], true);
    for (const char* tag : { "stop_first", "ping", "ping_again", "speak" })
        EXPECT_EQ(report(*shell, "posted", tag)["received"], nothing) << tag;
    // The refused probe never reached the shell's speech.
    EXPECT_EQ(speech.records(), Records {});
}

} // namespace

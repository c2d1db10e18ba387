// The speech commands called by a page in the main window of the shell program, through the
// real web engine, with stand-in speech programs on the shell's search path.

#include "tests/speech/speech_page_test.h"

namespace {

using SpeechCommandsFromAPage = SpeechPageFixture;

// A row is a success unless `error` is given: `{ "blank", nullptr }` expects the call to resolve
// to null. In an error row `value` is left as `{}` and never compared.
struct Expected {
    std::string tag;
    nlohmann::json value; // the resolved value, when `error` is empty
    std::string error = {};
    // For messages that are fixed only at the start: the check ends after "invalid type: integer
    // `5`" and accepts whatever follows.
    bool error_is_prefix = false;
};

// The fallbacks passed to `value` are picked to fail: a report without "ok" counts as false where
// true is wanted and as true where false is wanted.
void expect_outcome(const nlohmann::json& report, const Expected& expected)
{
    SCOPED_TRACE(expected.tag);
    if (expected.error.empty()) {
        EXPECT_EQ(report.value("ok", false), true) << report.dump();
        // The fallback string keeps a missing "value" apart from a null one, which is what a speak
        // or stop resolves to.
        EXPECT_EQ(report.value("value", nlohmann::json("<absent>")), expected.value) << report.dump();
        return;
    }
    EXPECT_EQ(report.value("ok", true), false) << report.dump();
    std::string error = report.value("error", "");
    // A message shorter than the expected prefix yields a shorter `substr`, so it fails the
    // comparison instead of throwing.
    if (expected.error_is_prefix)
        EXPECT_EQ(error.substr(0, expected.error.size()), expected.error) << error;
    else
        EXPECT_EQ(error, expected.error);
}

const std::string salam = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";

TEST_F(SpeechCommandsFromAPage, AnswersAndStartsExactlyTheseClients)
{
    // The programs must be in place before the launch, because the shell keeps its first
    // availability answer for the life of the process.
    speech.give_both();
    // Null arguments count as absent: a null `lang` gives no `-l`, a null `rate` gives 0. The rate
    // 0.125 becomes (0.125 - 1) * 100 = -87.5, rounded to -88.
    nlohmann::json calls = nlohmann::json::array({
        { { "tag", "available" }, { "cmd", "tts_available" } },
        { { "tag", "available_again" }, { "cmd", "tts_available" } },
        { { "tag", "available_bytes" }, { "cmd", "tts_available" }, { "bytes", { 1, 2 } } },
        { { "tag", "fa" }, { "cmd", "tts_speak" },
            { "args", { { "text", "  " + salam + "  " }, { "lang", "fa-IR" } } } },
        { { "tag", "rate" }, { "cmd", "tts_speak" },
            { "args", { { "text", "hello" }, { "lang", nullptr }, { "rate", 1.5 } } } },
        { { "tag", "rate_null" }, { "cmd", "tts_speak" },
            { "args", { { "text", "x" }, { "lang", "en_US" }, { "rate", nullptr } } } },
        { { "tag", "option_like" }, { "cmd", "tts_speak" },
            { "args", { { "text", "-e" }, { "rate", 0.125 } } } },
        { { "tag", "blank" }, { "cmd", "tts_speak" }, { "args", { { "text", " \n\t " } } } },
        { { "tag", "no_text" }, { "cmd", "tts_speak" },
            { "args", { { "lang", "fa" }, { "rate", "fast" } } } },
        { { "tag", "lang_number" }, { "cmd", "tts_speak" },
            { "args", { { "text", "x" }, { "lang", 5 }, { "rate", "fast" } } } },
        { { "tag", "rate_string" }, { "cmd", "tts_speak" },
            { "args", { { "text", "x" }, { "rate", "1" } } } },
        { { "tag", "text_null" }, { "cmd", "tts_speak" }, { "args", { { "text", nullptr } } } },
        { { "tag", "speak_bytes" }, { "cmd", "tts_speak" }, { "bytes", { 1 } } },
        { { "tag", "stop" }, { "cmd", "tts_stop" } },
    });
    auto shell = launch({ world.origin() + "/app/probe?" + calls_query(calls) });

    const std::string args = "invalid args `";
    // Two calls carry more than one bad argument and so pin the order of checking: `no_text` also
    // has a bad rate but fails on `text`, and `lang_number` has the same bad rate but fails on
    // `lang`.
    Expected expected[] = {
        { "available", true },
        { "available_again", true },
        { "available_bytes", true },
        { "fa", nullptr },
        { "rate", nullptr },
        { "rate_null", nullptr },
        { "option_like", nullptr },
        { "blank", nullptr },
        { "no_text", {},
            args + "text` for command `tts_speak`: command tts_speak missing required key text" },
        { "lang_number", {}, args + "lang` for command `tts_speak`: invalid type: integer `5`", true },
        { "rate_string", {}, args + "rate` for command `tts_speak`: invalid type: string \"1\"", true },
        { "text_null", {}, args + "text` for command `tts_speak`: invalid type: null", true },
        { "speak_bytes", {},
            args
                + "text` for command `tts_speak`: command tts_speak expected a value for key text but the "
                  "IPC call used a bytes payload" },
        { "stop", nullptr },
    };
    for (const auto& e : expected)
        expect_outcome(report(*shell, "call", e.tag), e);

    // The probe of tts_available runs once for the process; every speak and stop probes anew,
    // and every speak that says something cancels first.
    Records expected_records {
        SpeechPrograms::probe(),
        SpeechPrograms::probe(),
        SpeechPrograms::cancel(),
        speak({ "-r", "0", "-l", "fa", "--", "  " + salam + "  " }),
        SpeechPrograms::probe(),
        SpeechPrograms::cancel(),
        speak({ "-r", "50", "--", "hello" }),
        SpeechPrograms::probe(),
        SpeechPrograms::cancel(),
        speak({ "-r", "0", "-l", "en", "--", "x" }),
        SpeechPrograms::probe(),
        SpeechPrograms::cancel(),
        speak({ "-r", "-88", "--", "-e" }),
        SpeechPrograms::probe(),
        SpeechPrograms::probe(),
        SpeechPrograms::cancel(),
    };
    // Sixteen records: one availability probe, three for each of the four spoken texts, one probe
    // for the blank text, and a probe and a cancel for the stop. The five refused calls add none.
    auto records = speech.records_once(expected_records.size());
    // Sorting drops the order but keeps duplicates, so one probe too many or too few still fails.
    EXPECT_EQ(sorted(records), sorted(expected_records));

    // Apart from the speaking clients, which run on by themselves, the runs come in the order
    // of the calls.
    auto waited = [](Records all) {
        // The size check guards `r[1]`. A cancel has `-C` in that place and stays, which leaves 12
        // of the 16 records.
        std::erase_if(all, [](const Record& r) { return r.size() > 1 && r[0] == "spd-say" && r[1] == "-r"; });
        return all;
    };
    EXPECT_EQ(waited(records), waited(expected_records));
}

TEST_F(SpeechCommandsFromAPage, WithoutTheSpeechClient)
{
    // `which` is there and finds nothing.
    speech.give_which();
    // The blank text is refused here, though it succeeds when there is a client: the client is
    // looked for before the text is judged. A stop without a client still resolves to null.
    nlohmann::json calls = nlohmann::json::array({
        { { "tag", "available" }, { "cmd", "tts_available" } },
        { { "tag", "available_again" }, { "cmd", "tts_available" } },
        { { "tag", "speak" }, { "cmd", "tts_speak" }, { "args", { { "text", "hello" } } } },
        { { "tag", "speak_blank" }, { "cmd", "tts_speak" }, { "args", { { "text", "   " } } } },
        { { "tag", "stop" }, { "cmd", "tts_stop" } },
    });
    auto shell = launch({ world.origin() + "/app/probe?" + calls_query(calls) }, stand_ins_only());
    Expected expected[] = {
        { "available", false },
        { "available_again", false },
        { "speak", {}, "no tts backend" },
        { "speak_blank", {}, "no tts backend" },
        { "stop", nullptr },
    };
    for (const auto& e : expected)
        expect_outcome(report(*shell, "call", e.tag), e);
    // Five calls make four probes, since the second availability call reuses the first answer even
    // when it is no. No speaking client is started, so the log is read without waiting.
    EXPECT_EQ(speech.records(), Records(4, SpeechPrograms::probe()));
}

} // namespace

// The speech commands' bodies against real child processes: stand-in `which` and `spd-say`
// programs on the search path record every run, so each case sees exactly which programs the
// shell started, with which arguments and in which order.

#include "src/speech/speech_commands.h"
#include "tests/speech/speech_programs.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using Record = SpeechPrograms::Record;
using Records = std::vector<Record>;

class SpeechCommands : public testing::Test {
protected:
    FakeProgramFolder programs;
    SpeechPrograms speech { programs };
    // Only the stand-ins can be found: the system's own speech client must stay out of reach.
    ScopedPath path { programs.folder().string() };
};

const std::string salam = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";

TEST_F(SpeechCommands, SpeakCancelsFirstAndDoesNotWaitForTheSpeech)
{
    speech.give_which();
    // The speaking client stays until the test lets it go, and records its end.
    std::string release = programs.file("release").string();
    speech.give_spd_say("[ \"$1\" = -C ] && exit 0\n"
                        "n=0; while [ ! -e '"
        + release
        + "' ] && [ $n -lt 600 ]; do PATH=/usr/bin:/bin sleep 0.05; n=$((n+1)); done\n"
          "printf 'ended\\036' >> '"
        + speech.log_file() + "'\n");

    auto spoken = shell::speak({ .text = "  " + salam + "  ", .lang = "fa-IR", .rate = std::nullopt });
    ASSERT_TRUE(spoken) << spoken.error();
    Records expected { SpeechPrograms::probe(), SpeechPrograms::cancel(),
        { "spd-say", "-r", "0", "-l", "fa", "--", "  " + salam + "  " } };
    EXPECT_EQ(speech.records_once(3), expected);

    std::ofstream(release).put('\n');
    expected.push_back({ "ended" });
    EXPECT_EQ(speech.records_once(4), expected);
}

TEST_F(SpeechCommands, TextsThatSayNothingStartNoClient)
{
    speech.give_both();
    const std::string texts[] = {
        "",
        "   ",
        " \n\t\r ",
        "\xe3\x80\x80\xc2\xa0", // ideographic and no-break spaces
        // Only the first 400 characters count, and they are all spaces.
        std::string(400, ' ') + "word",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 20)));
        auto spoken = shell::speak({ .text = text, .lang = "en", .rate = 1.5f });
        EXPECT_TRUE(spoken) << spoken.error();
    }
    EXPECT_EQ(speech.records(), Records(std::size(texts), SpeechPrograms::probe()));
}

TEST_F(SpeechCommands, ALongTextIsSpokenAsItsFirst400CharactersUntrimmed)
{
    speech.give_both();
    // Persian letters are two bytes each: a byte count would cut elsewhere.
    std::string text = "  ";
    for (int i = 0; i < 499; ++i)
        text += salam.substr(0, 2);
    auto spoken = shell::speak({ .text = text, .lang = std::nullopt, .rate = 2.5f });
    ASSERT_TRUE(spoken) << spoken.error();
    auto records = speech.records_once(3);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2], (Record { "spd-say", "-r", "100", "--", text.substr(0, 2 + 398 * 2) }));
}

TEST_F(SpeechCommands, AFailingCancelIsIgnored)
{
    speech.give_which();
    speech.give_spd_say("exit 1\n");
    auto spoken = shell::speak({ .text = "hello", .lang = "", .rate = 0.5f });
    ASSERT_TRUE(spoken) << spoken.error();
    EXPECT_EQ(speech.records_once(3),
        (Records { SpeechPrograms::probe(), SpeechPrograms::cancel(),
            { "spd-say", "-r", "-50", "-l", "", "--", "hello" } }));
}

TEST_F(SpeechCommands, StopCancelsWhenThereIsAClient)
{
    speech.give_both();
    shell::stop_speech();
    EXPECT_EQ(speech.records(), (Records { SpeechPrograms::probe(), SpeechPrograms::cancel() }));
    EXPECT_EQ(shell::find_speech_client(), "spd-say");
}

TEST_F(SpeechCommands, WithoutAClientNothingIsStarted)
{
    // First no programs at all, then a `which` that finds no client.
    for (bool with_which : { false, true }) {
        SCOPED_TRACE(with_which ? "which, no spd-say" : "no which");
        if (with_which)
            speech.give_which();
        // Also for a text that would say nothing: the client is looked for first.
        for (const char* text : { "hello", "  " }) {
            auto spoken = shell::speak({ .text = text, .lang = "fa", .rate = std::nullopt });
            ASSERT_FALSE(spoken);
            EXPECT_EQ(spoken.error(), "no tts backend");
        }
        shell::stop_speech();
        EXPECT_EQ(shell::find_speech_client(), std::nullopt);
        EXPECT_EQ(speech.records(), with_which ? Records(4, SpeechPrograms::probe()) : Records {});
    }
}

TEST_F(SpeechCommands, AClientThatCannotStartIsTheAnswer)
{
    // `which` says yes, yet there is no client to start.
    speech.give_lying_which();
    auto spoken = shell::speak({ .text = "hello", .lang = std::nullopt, .rate = std::nullopt });
    ASSERT_FALSE(spoken);
    EXPECT_NE(spoken.error().find(std::strerror(ENOENT)), std::string::npos) << spoken.error();
    // The cancel's failure to start is ignored.
    shell::stop_speech();
    EXPECT_EQ(speech.records(), Records(2, SpeechPrograms::probe()));
}

// Gives the test's own process a pipe as its standard stream `fd` (0 for its input) while it
// lives: an input end for standard input, an output end for the others.
class PipeAsStandardStream {
public:
    explicit PipeAsStandardStream(int fd)
        : m_fd(fd)
    {
        m_saved = dup(fd);
        if (pipe(m_pipe) == 0)
            dup2(m_pipe[fd == 0 ? 0 : 1], fd);
    }
    ~PipeAsStandardStream()
    {
        dup2(m_saved, m_fd);
        for (int fd : { m_saved, m_pipe[0], m_pipe[1] })
            close(fd);
    }
    PipeAsStandardStream(const PipeAsStandardStream&) = delete;
    PipeAsStandardStream& operator=(const PipeAsStandardStream&) = delete;

    std::string name() const
    {
        char link[256] = {};
        ssize_t size = readlink(("/proc/self/fd/" + std::to_string(m_fd)).c_str(), link, sizeof link - 1);
        return size > 0 ? std::string(link, static_cast<std::size_t>(size)) : "";
    }

private:
    int m_fd;
    int m_saved = -1;
    int m_pipe[2] = { -1, -1 };
};

TEST_F(SpeechCommands, EveryProgramTakesTheShellsStandardInput)
{
    // Each stand-in records what its standard input is instead of its arguments.
    std::string record_input = "printf '%s\\036' \"$(PATH=/usr/bin:/bin readlink /proc/self/fd/0)\" >> '"
        + speech.log_file() + "'\n";
    programs.add("which", record_input + "exit 0\n");
    programs.add("spd-say", record_input + "exit 0\n");
    PipeAsStandardStream input(0);
    ASSERT_NE(input.name().find("pipe:"), std::string::npos) << input.name();

    ASSERT_TRUE(shell::speak({ .text = "hello", .lang = std::nullopt, .rate = std::nullopt }));
    // The probe, the cancel and the speaking client.
    EXPECT_EQ(speech.records_once(3), Records(3, Record { input.name() }));
}

TEST_F(SpeechCommands, OnlyTheCancelWritesWhereTheShellWrites)
{
    // Each stand-in records its name and where its standard output and error go. The shell's
    // pid is read through $$: a command substitution has an output of its own.
    std::string record_output
        = "printf '%s\\037%s\\037%s\\036' \"$0\" \"$(PATH=/usr/bin:/bin readlink /proc/$$/fd/1)\" "
          "\"$(PATH=/usr/bin:/bin readlink /proc/$$/fd/2)\" >> '"
        + speech.log_file() + "'\n";
    programs.add("which", record_output + "exit 0\n");
    programs.add("spd-say", record_output + "exit 0\n");
    std::string out, err;
    {
        PipeAsStandardStream output(1);
        PipeAsStandardStream error(2);
        out = output.name();
        err = error.name();
        ASSERT_TRUE(shell::speak({ .text = "hello", .lang = std::nullopt, .rate = std::nullopt }));
        speech.records_once(3);
    }
    ASSERT_NE(out.find("pipe:"), std::string::npos) << out;
    ASSERT_NE(err.find("pipe:"), std::string::npos) << err;
    auto named = [&](const char* name) { return (programs.folder() / name).string(); };
    EXPECT_EQ(speech.records(),
        (Records { { named("which"), "/dev/null", "/dev/null" }, { named("spd-say"), out, err },
            { named("spd-say"), "/dev/null", "/dev/null" } }));
}

} // namespace

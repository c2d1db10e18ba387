#include "src/speech/speech_commands.h"

#include "framework/command_args.h"
#include "platform/expected/try.h"
#include "platform/process/child_start.h"
#include "platform/process/child_wait.h"
#include "platform/text/unicode_whitespace.h"
#include "src/speech/speech_arguments.h"

namespace shell {

namespace {

// Every speech program takes the shell's own standard input (GLib would give it an empty one).
// What the probe and the speaking client write is of no use to anyone; the cancel writes where
// the shell writes.
constexpr GSubprocessFlags DISCARD_OUTPUT = GSubprocessFlags(
    G_SUBPROCESS_FLAGS_STDIN_INHERIT | G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE);
constexpr GSubprocessFlags INHERIT_STREAMS = G_SUBPROCESS_FLAGS_STDIN_INHERIT;

// Written only by the first speech_available() call, on the event-loop thread.
bool SPEECH_PROBE_DONE = false;
bool SPEECH_AVAILABLE = false;

void cancel_speech()
{
    // The cancel only clears the way for what comes next; whether it ran changes nothing.
    (void)platform::run_child_to_end(cancel_command(), INHERIT_STREAMS);
}

} // namespace

std::optional<std::string> find_speech_client()
{
    auto end = platform::run_child_to_end(probe_command(), DISCARD_OUTPUT);
    if (!end || *end != platform::ChildEnd { 0 })
        return std::nullopt;
    return std::string(SPEECH_CLIENT);
}

bool speech_available()
{
    if (!SPEECH_PROBE_DONE) {
        SPEECH_AVAILABLE = find_speech_client().has_value();
        SPEECH_PROBE_DONE = true;
    }
    return SPEECH_AVAILABLE;
}

std::expected<void, std::string> speak(const SpeakRequest& request)
{
    // The client is looked for before the text is judged, so that a page learns of a missing
    // client even from an empty text.
    if (!find_speech_client())
        return std::unexpected(std::string("no tts backend"));
    std::string_view piece = first_characters(request.text, MAX_SPOKEN_CHARACTERS);
    if (platform::trim_unicode_whitespace(piece).empty())
        return {};
    cancel_speech();
    TRY(platform::start_child(
        speak_command(piece, request.lang, request.rate.value_or(1.0f)), DISCARD_OUTPUT));
    // The speech is not waited for. Letting go of the handle leaves the client running; GLib
    // still reaps it when it ends.
    return {};
}

void stop_speech()
{
    if (find_speech_client())
        cancel_speech();
}

void tts_available(framework::CommandCall& call)
{
    call.reply.resolve(speech_available());
}

void tts_speak(framework::CommandCall& call)
{
    auto text = framework::read_string(call, "text");
    if (!text) {
        call.reply.reject(text.error());
        return;
    }
    auto lang = framework::read_optional_string(call, "lang");
    if (!lang) {
        call.reply.reject(lang.error());
        return;
    }
    auto rate = framework::read_optional_f32(call, "rate");
    if (!rate) {
        call.reply.reject(rate.error());
        return;
    }
    auto spoken = speak({ .text = std::move(*text), .lang = std::move(*lang), .rate = *rate });
    if (!spoken) {
        call.reply.reject(spoken.error());
        return;
    }
    call.reply.resolve(nullptr);
}

void tts_stop(framework::CommandCall& call)
{
    stop_speech();
    call.reply.resolve(nullptr);
}

} // namespace shell

#pragma once

// tts_available, tts_speak and tts_stop: a page speaks through the system's speech-dispatcher
// client `spd-say` instead of the web engine's own speech. The client is used through its
// command line only; no connection to it is kept and the processes it is started in are not
// tracked.
//
// Main thread only: the dispatcher runs all three at once on the event-loop thread, which they
// hold while they wait for `which` and for the cancel command. That one thread is also why the
// process-wide probe flags need no lock.

#include "framework/command_call.h"

#include <expected>
#include <optional>
#include <string>

namespace shell {

// The client's program name when `which spd-say` starts and exits with 0, else nullopt.
std::optional<std::string> find_speech_client();

// Whether the client was found by the first call in this process; later calls repeat that
// answer without looking again.
bool speech_available();

struct SpeakRequest {
    std::string text;
    std::optional<std::string> lang;
    std::optional<float> rate; // 1.0 when absent
};

// Cancels the speech in progress and starts speaking the first 400 characters of the text,
// without waiting for the speech. The error is "no tts backend" without a client, or the text
// of a failed start.
std::expected<void, std::string> speak(const SpeakRequest& request);

// Cancels the speech in progress and everything queued, when there is a client.
void stop_speech();

// The page commands: argument reading with the framework's texts, then the bodies above.
void tts_available(framework::CommandCall& call);
void tts_speak(framework::CommandCall& call);
void tts_stop(framework::CommandCall& call);

} // namespace shell

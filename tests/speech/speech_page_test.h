#pragma once

// What the end-to-end speech tests share: a shell run whose search path holds the stand-in
// speech programs, and the comparison of what those programs recorded.

#include "tests/speech/speech_programs.h"
#include "tests/support/shell_fixture.h"

#include <algorithm>

class SpeechPageFixture : public ShellFixture {
protected:
    using Record = SpeechPrograms::Record;
    using Records = std::vector<Record>;

    // The search path of the shell without the system's folders, so that only stand-ins can
    // be found (the machine may have a speech client of its own).
    std::map<std::string, std::string> stand_ins_only()
    {
        return { { "PATH", world.programs().folder().string() } };
    }

    static std::string calls_query(const nlohmann::json& calls)
    {
        return "calls=" + query_value(calls.dump());
    }
    static std::string posts_query(const nlohmann::json& posts)
    {
        return "posts=" + query_value(posts.dump());
    }

    // The records in a fixed order: speech processes run on after the shell has answered, so
    // the order in which they write is theirs, not the shell's.
    static Records sorted(Records records)
    {
        std::sort(records.begin(), records.end());
        return records;
    }
    static Record speak(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "spd-say");
        return arguments;
    }

    SpeechPrograms speech { world.programs() };
};

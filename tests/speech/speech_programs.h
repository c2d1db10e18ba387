#pragma once

// Stand-ins for the speech programs, `which` and `spd-say`, in a folder of stand-in programs.
// Each run of either appends one record to one log shared by both, so a test sees which
// program ran, with exactly which arguments, in the order the runs began writing. The stand-in
// `which` then hands its arguments to the system's own `which`, which searches the child's
// search path: it finds the stand-in `spd-say` when there is one, and nothing when the search
// path holds only the stand-in folder and no `spd-say` was given.

#include "tests/support/fake_program_folder.h"

#include <chrono>
#include <glib.h>
#include <string>
#include <thread>
#include <vector>

class SpeechPrograms {
public:
    // A record: the program's name, then its arguments.
    using Record = std::vector<std::string>;

    explicit SpeechPrograms(const FakeProgramFolder& programs)
        : m_programs(programs)
    {
        // Looked up before any stand-in folder is put on a search path.
        gchar* which = g_find_program_in_path("which");
        m_system_which = which ? which : "";
        g_free(which);
    }

    // A `which` that records its run and answers as the system's `which` would.
    void give_which() const
    {
        m_programs.add("which", record_line("which") + "exec '" + m_system_which + "' \"$@\"\n");
    }
    // A `which` that records its run and says yes to every name, found or not.
    void give_lying_which() const { m_programs.add("which", record_line("which") + "exit 0\n"); }
    // A `spd-say` that records its run and then runs `rest`.
    void give_spd_say(const std::string& rest = "exit 0\n") const
    {
        m_programs.add("spd-say", record_line("spd-say") + rest);
    }
    // Both, as on a system with speech-dispatcher.
    void give_both() const
    {
        give_which();
        give_spd_say();
    }

    // The log, for a stand-in that appends records of its own.
    std::string log_file() const { return m_programs.file(log_name).string(); }

    std::vector<Record> records() const
    {
        std::vector<Record> records;
        std::string log = m_programs.read(log_name);
        std::size_t begin = 0;
        for (std::size_t end; (end = log.find('\036', begin)) != std::string::npos; begin = end + 1) {
            Record record;
            std::string text = log.substr(begin, end - begin);
            std::size_t field = 0;
            for (std::size_t next; (next = text.find('\037', field)) != std::string::npos; field = next + 1)
                record.push_back(text.substr(field, next - field));
            record.push_back(text.substr(field));
            records.push_back(std::move(record));
        }
        return records;
    }

    // The records once there are at least `count` of them: a speaking `spd-say` is not waited
    // for by the shell, so its record may come a little after the call has been answered.
    std::vector<Record> records_once(
        std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const
    {
        auto until = std::chrono::steady_clock::now() + limit;
        auto seen = records();
        while (seen.size() < count && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen = records();
        }
        return seen;
    }

    static Record probe() { return { "which", "spd-say" }; }
    static Record cancel() { return { "spd-say", "-C" }; }

private:
    static constexpr const char* log_name = "speech.log";

    // Builds the whole record first and writes it with one append, so that records of programs
    // running side by side never interleave.
    std::string record_line(const std::string& name) const
    {
        return "record='" + name
            + "'\n"
              "for argument in \"$@\"; do record=\"$record$(printf '\\037')$argument\"; done\n"
              "printf '%s\\036' \"$record\" >> '"
            + m_programs.file(log_name).string() + "'\n";
    }

    const FakeProgramFolder& m_programs;
    std::string m_system_which;
};

#pragma once

// What the test's own process writes to standard error while a value of this type lives: the
// shell's sign-in lines go there, and the tests compare them byte for byte.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>

class CapturedStderr {
public:
    CapturedStderr()
        : m_file(std::tmpfile())
        , m_saved(dup(STDERR_FILENO))
    {
        if (!m_file || m_saved < 0)
            throw std::runtime_error("cannot capture standard error");
        std::fflush(stderr);
        dup2(fileno(m_file), STDERR_FILENO);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    ~CapturedStderr()
    {
        restore();
        std::fclose(m_file);
    }

    // Ends the capture and returns everything written during it.
    std::string text()
    {
        restore();
        std::string text;
        std::rewind(m_file);
        char buffer[4096];
        for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
            text.append(buffer, count);
        return text;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    std::FILE* m_file;
    int m_saved;
};

#pragma once

// The variables that choose the sign-in state folder, set for a test and put back afterwards,
// however the test ends.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace signin_test {

// Sets or removes the three variables for one case, and puts them back afterwards.
class Environment {
public:
    Environment()
    {
        for (const char* name : names)
            if (const char* value = std::getenv(name))
                m_saved[name] = value;
    }
    ~Environment()
    {
        for (const char* name : names) {
            if (m_saved.contains(name))
                setenv(name, m_saved[name].c_str(), 1);
            else
                unsetenv(name);
        }
    }
    static void set(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    static constexpr const char* names[] = { "KAVEL_SIGNIN_DIR", "XDG_RUNTIME_DIR", "HOME" };
    std::map<std::string, std::string> m_saved;
};

} // namespace signin_test

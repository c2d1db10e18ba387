#pragma once

// Reading JSON that comes from outside the program: the platform's replies and the records that
// the maker's other programs leave in the vault. Such a text is read only when it is exactly one
// JSON value, and only when it nests no deeper than a fixed limit, so that nothing that walks a
// value (copying, comparing, writing it out) can run out of stack on a hostile one.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace shared_signin {

// Far beyond any reply or record, and shallow enough for any recursive walk.
inline constexpr std::size_t max_outside_json_depth = 128;

// A SAX pass that accepts every well-formed text whose arrays and objects nest at most
// max_outside_json_depth deep, and stops at the first one that would go deeper. A reader with
// checks of its own derives from it and calls these members where it overrides them.
class DepthLimitedSax : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return ++m_depth <= max_outside_json_depth; }
    bool key(string_t&) override { return true; }
    bool end_object() override
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override { return ++m_depth <= max_outside_json_depth; }
    bool end_array() override
    {
        --m_depth;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    std::size_t m_depth = 0;
};

// Any thread. The text as one JSON value, or none. The value may have JSON white space around
// it and nothing else: no byte-order mark before it, nothing after it. `check` runs over the
// text first; when it stops, nothing is built.
std::optional<nlohmann::json> parse_outside_json(std::string_view text, DepthLimitedSax& check);
std::optional<nlohmann::json> parse_outside_json(std::string_view text);

} // namespace shared_signin

#pragma once

// The shared sign-in record: what one of the maker's desktop programs leaves in the vault so
// that the others can take the sign-in over. Its text form and its rules are shared with those
// programs byte for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shared_signin {

// Always valid: made only by make_shared_record and parse_shared_record, which apply the rules.
struct SharedRecord {
    uint8_t v = 1;
    std::string user_id;
    std::string refresh_token;
    int64_t updated_at = 0;

    friend bool operator==(const SharedRecord&, const SharedRecord&) = default;
};

// Any thread. Wall-clock milliseconds since 1970-01-01 00:00 UTC; 0 when the clock reads earlier.
int64_t now_millis();

// Any thread. True when a byte of `text` is not one a refresh token may hold.
bool has_bad_token_char(std::string_view text);

// Any thread. A record with v 1 and updated_at now, or none when a rule is broken.
std::optional<SharedRecord> make_shared_record(std::string_view user_id, std::string_view refresh_token);

// Any thread. The record's text: compact JSON with the members v, user_id, refresh_token,
// updated_at in that order.
std::string shared_record_json(const SharedRecord& record);

// Any thread. Reads a stored text: an object (members in any order, others skipped, none given
// twice) or an array of three or four values, checked against the rules. None for anything else.
std::optional<SharedRecord> parse_shared_record(std::string_view text);

} // namespace shared_signin

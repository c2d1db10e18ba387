// The basic URL parser of the WHATWG URL Standard, state by state,
// without the state overrides that only the setters of a browser's address object need.
//
// The input is walked byte by byte over valid UTF-8. Every character that steers the state
// machine is ASCII, and percent-encoding a code point is the same as percent-encoding each of
// its UTF-8 bytes, so no code point ever has to be decoded.

#include "platform/expected/try.h"
#include "platform/url/ascii.h"
#include "platform/url/host_parser.h"
#include "platform/url/percent_encoding.h"
#include "platform/url/special_scheme.h"
#include "platform/url/url.h"
#include "platform/url/utf8_repair.h"

#include <algorithm>
#include <cstddef>

namespace platform {

using namespace url_internal;

namespace {

enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

// Stands for the end of the input; no byte compares equal to it.
constexpr int end_of_input = -1;

bool is_c0_control_or_space(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

bool is_tab_or_newline(char c)
{
    return c == '\t' || c == '\n' || c == '\r';
}

bool is_windows_drive_letter(std::string_view text)
{
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text)
{
    return text.size() == 2 && is_ascii_alpha(text[0]) && text[1] == ':';
}

// The letter must be a whole segment: "C:/x" and "C|?q" count, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view text)
{
    if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2)))
        return false;
    if (text.size() == 2)
        return true;
    char third = text[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != lower[i])
            return false;
    }
    return true;
}

// Segments arrive here already percent-encoded, but '%' is in no encode set, so a typed "%2E"
// still reads as a dot.
bool is_single_dot_segment(std::string_view segment)
{
    return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment)
{
    return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e")
        || equals_ignoring_ascii_case(segment, "%2e.") || equals_ignoring_ascii_case(segment, "%2e%2e");
}

// The path is held in its written form, "/" before each segment, so these work on the text.
std::string_view first_path_segment(const Url& url)
{
    if (url.path.empty())
        return {};
    // For "/C:/x" the second '/' is at 3, which gives the two characters "C:"; without a second
    // '/', the rest is taken. The view points into url.path and must not be used after that
    // changes.
    size_t end = url.path.find('/', 1);
    return std::string_view(url.path).substr(1, end == std::string::npos ? end : end - 1);
}

void append_path_segment(Url& url, std::string_view segment)
{
    url.path.push_back('/');
    url.path.append(segment);
}

// Drops the last segment, but keeps a lone drive letter of a file address: "file:///C:/.." is
// still on drive C.
void shorten_path(Url& url)
{
    if (url.scheme == "file" && url.path.find('/', 1) == std::string::npos
        && is_normalized_windows_drive_letter(first_path_segment(url)))
        return;
    // "/a/b" becomes "/a" and "/a" becomes ""; an empty path stays empty, so surplus ".." segments
    // remove nothing.
    size_t last = url.path.rfind('/');
    if (last != std::string::npos)
        url.path.resize(last);
}

// Leading and trailing controls and spaces go, and tabs and line breaks anywhere, because
// addresses are often pasted or wrapped; `storage` holds the copy when one is needed.
std::string_view clean_input(std::string_view input, std::string& storage)
{
    // Trimming first is enough: the first and last bytes left are above 0x20, so dropping tabs and
    // line breaks later cannot expose a new outer space.
    while (!input.empty() && is_c0_control_or_space(input.front()))
        input.remove_prefix(1);
    while (!input.empty() && is_c0_control_or_space(input.back()))
        input.remove_suffix(1);
    if (input.find('\t') == std::string_view::npos && input.find('\n') == std::string_view::npos
        && input.find('\r') == std::string_view::npos)
        return input;
    storage.clear();
    storage.reserve(input.size());
    for (char c : input) {
        if (!is_tab_or_newline(c))
            storage.push_back(c);
    }
    // The result points into `storage`, which the caller must keep alive and unchanged while using
    // it.
    return storage;
}

// Expects digits only and at least one: the Port state checks both, and an empty text would give
// 0. Testing the limit after each digit keeps the value far from overflow, so "65536" fails at its
// last digit, while "0080" is 80.
std::expected<uint16_t, UrlError> parse_port(std::string_view digits)
{
    uint32_t value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 65535)
            return std::unexpected(UrlError::InvalidPort);
    }
    return static_cast<uint16_t>(value);
}

} // namespace

// Runs one state per turn on the byte at `pointer`, then moves on by one. A state that has not
// used up its byte steps back first, so the next state sees the same byte again. The end of the
// input gets a turn of its own, in which the last part is completed. Parts go into `url` as they
// are finished, and an error returns at once, dropping them.
std::expected<Url, UrlError> parse_url(std::string_view raw_input, const Url* base)
{
    std::string repaired;
    std::string cleaned;
    const std::string_view input = clean_input(repair_utf8(raw_input, repaired), cleaned);
    const auto length = static_cast<std::ptrdiff_t>(input.size());

    Url url;
    // Kept in step with url.scheme by set_scheme. It decides whether '\' counts as '/', how the
    // host is parsed and which set encodes the query.
    bool special = false;
    State state = State::SchemeStart;
    // Holds the unfinished part: scheme, user information, host, port digits or path segment. It
    // must be empty when a new part begins, except where FileHost passes a drive letter on to
    // Path.
    std::string buffer;
    buffer.reserve(input.size());
    bool at_sign_seen = false;
    bool inside_brackets = false;
    bool password_token_seen = false;

    // Signed, because a state may step back to just before the first byte.
    std::ptrdiff_t pointer = 0;
    auto byte_at = [&](std::ptrdiff_t index) {
        // Bytes are widened as unsigned, so 0xFF gives 255 and cannot be mistaken for
        // end_of_input.
        return index >= 0 && index < length ? static_cast<int>(static_cast<unsigned char>(input[index]))
                                            : end_of_input;
    };
    auto rest
        = [&] { return input.substr(static_cast<size_t>(std::clamp<std::ptrdiff_t>(pointer, 0, length))); };
    auto host_kind = [&] { return special ? HostKind::Domain : HostKind::Opaque; };
    auto set_scheme = [&](std::string_view scheme) {
        url.scheme = scheme;
        special = is_special_scheme(url.scheme);
    };
    auto copy_authority = [&](const Url& from) {
        url.username = from.username;
        url.password = from.password;
        url.host = from.host;
        url.port = from.port;
    };
    // Whether c begins the query or the fragment; if so, that part is started.
    auto start_query_or_fragment = [&](int c) {
        if (c == '?') {
            url.query.emplace();
            state = State::Query;
        } else if (c == '#') {
            url.fragment.emplace();
            state = State::Fragment;
        }
        return c == '?' || c == '#';
    };
    auto ends_authority_part = [&](int c) {
        return c == end_of_input || c == '/' || c == '?' || c == '#' || (special && c == '\\');
    };
    // Most states only look for a few delimiters, so the bytes up to the next one are taken as one
    // run: the byte at the pointer, and those after it up to the first that `stops` accepts.
    auto run_end = [&](auto stops) {
        // The byte at the pointer is taken untested, so a run always moves forward. In Host this
        // also lets a ':' inside brackets through, although `stops` accepts it.
        std::ptrdiff_t end = pointer + 1;
        while (end < length && !stops(input[end]))
            ++end;
        return end;
    };
    auto run = [&](std::ptrdiff_t end) {
        return input.substr(static_cast<size_t>(pointer), static_cast<size_t>(end - pointer));
    };
    auto take_host = [&](HostKind kind) -> std::optional<UrlError> {
        auto host = parse_host(buffer, kind);
        if (!host)
            return host.error();
        url.host = std::move(*host);
        buffer.clear();
        return std::nullopt;
    };

    for (;;) {
        const int c = byte_at(pointer);
        const int next = byte_at(pointer + 1);
        switch (state) {
        case State::SchemeStart:
            if (is_ascii_alpha(static_cast<char>(c))) {
                buffer.push_back(ascii_lower(static_cast<char>(c)));
                state = State::Scheme;
            } else {
                state = State::NoScheme;
                --pointer;
            }
            break;

        case State::Scheme:
            if (c != end_of_input
                && (is_ascii_alphanumeric(static_cast<char>(c)) || c == '+' || c == '-' || c == '.')) {
                buffer.push_back(ascii_lower(static_cast<char>(c)));
            } else if (c == ':') {
                set_scheme(buffer);
                buffer.clear();
                if (url.scheme == "file") {
                    state = State::File;
                } else if (special && base && base->scheme == url.scheme) {
                    state = State::SpecialRelativeOrAuthority;
                } else if (special) {
                    state = State::SpecialAuthoritySlashes;
                } else if (next == '/') {
                    state = State::PathOrAuthority;
                    ++pointer;
                } else {
                    url.has_opaque_path = true;
                    state = State::OpaquePath;
                }
            } else {
                // It was not a scheme after all ("a/b:c"): start again as a relative reference.
                buffer.clear();
                state = State::NoScheme;
                pointer = -1;
            }
            break;

        case State::NoScheme:
            // An opaque path has no segments to resolve against, so only a fragment can be joined
            // to such a base: "#x" on "about:blank" gives "about:blank#x".
            if (!base || (base->has_opaque_path && c != '#'))
                return std::unexpected(UrlError::RelativeWithoutBase);
            if (base->has_opaque_path) {
                set_scheme(base->scheme);
                url.path = base->path;
                url.has_opaque_path = true;
                url.query = base->query;
                url.fragment.emplace();
                state = State::Fragment;
            } else {
                // url.scheme is still empty here; Relative and File set it.
                state = base->scheme == "file" ? State::File : State::Relative;
                --pointer;
            }
            break;

        case State::SpecialRelativeOrAuthority:
            if (c == '/' && next == '/') {
                state = State::SpecialAuthorityIgnoreSlashes;
                ++pointer;
            } else {
                state = State::Relative;
                --pointer;
            }
            break;

        case State::PathOrAuthority:
            if (c == '/') {
                state = State::Authority;
            } else {
                state = State::Path;
                --pointer;
            }
            break;

        case State::Relative:
            // `base` is not null here: both NoScheme and Scheme test it on the way to this state.
            set_scheme(base->scheme);
            if (c == '/' || (special && c == '\\')) {
                state = State::RelativeSlash;
            } else {
                copy_authority(*base);
                url.path = base->path;
                url.query = base->query;
                // '?' replaces the base's query and '#' keeps it; an empty reference keeps path
                // and query, but not the base's fragment. Anything else drops the last segment
                // first, so "c" against "/a/b" gives "/a/c".
                if (!start_query_or_fragment(c) && c != end_of_input) {
                    url.query.reset();
                    shorten_path(url);
                    state = State::Path;
                    --pointer;
                }
            }
            break;

        case State::RelativeSlash:
            if (special && (c == '/' || c == '\\')) {
                state = State::SpecialAuthorityIgnoreSlashes;
            } else if (c == '/') {
                state = State::Authority;
            } else {
                copy_authority(*base);
                state = State::Path;
                --pointer;
            }
            break;

        case State::SpecialAuthoritySlashes:
            state = State::SpecialAuthorityIgnoreSlashes;
            if (c == '/' && next == '/')
                ++pointer;
            else
                --pointer;
            break;

        case State::SpecialAuthorityIgnoreSlashes:
            if (c != '/' && c != '\\') {
                state = State::Authority;
                --pointer;
            }
            break;

        case State::Authority:
            if (c == '@') {
                // Only the last '@' ends the user information; earlier ones belong to it.
                if (at_sign_seen)
                    buffer.insert(0, "%40");
                at_sign_seen = true;
                // In "a@b@host" the first '@' moves "a" into the username; at the second the
                // buffer is "%40b", and since '%' is not encoded again, the username ends up as
                // "a%40b".
                for (char b : buffer) {
                    // Only the first ':' separates name and password; later ones are encoded into
                    // the password. The flag outlives this loop, so text before a further '@'
                    // stays in the password too.
                    if (b == ':' && !password_token_seen) {
                        password_token_seen = true;
                        continue;
                    }
                    append_percent_encoded(password_token_seen ? url.password : url.username,
                        static_cast<unsigned char>(b), EncodeSet::Userinfo);
                }
                buffer.clear();
            } else if (ends_authority_part(c)) {
                // "u@/x" has user information but no host, which fails even for schemes that may
                // have an empty host.
                if (at_sign_seen && buffer.empty())
                    return std::unexpected(UrlError::EmptyHost);
                // What followed the last '@' (or everything, without one) is read again as the host.
                pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
                buffer.clear();
                state = State::Host;
            } else {
                std::ptrdiff_t end = run_end([&](char b) {
                    return b == '@' || b == '/' || b == '?' || b == '#' || (special && b == '\\');
                });
                buffer.append(run(end));
                pointer = end - 1;
            }
            break;

        case State::Host:
            if (c == ':' && !inside_brackets) {
                if (buffer.empty())
                    return std::unexpected(UrlError::EmptyHost);
                if (auto error = take_host(host_kind()))
                    return std::unexpected(*error);
                state = State::Port;
            } else if (ends_authority_part(c)) {
                --pointer;
                if (special && buffer.empty())
                    return std::unexpected(UrlError::EmptyHost);
                if (auto error = take_host(host_kind()))
                    return std::unexpected(*error);
                state = State::PathStart;
            } else if (c == '[' || c == ']') {
                // Inside brackets a ':' belongs to the address and does not start a port.
                // Unbalanced brackets are not noticed here; they go to parse_host with the rest.
                inside_brackets = c == '[';
                buffer.push_back(static_cast<char>(c));
            } else {
                std::ptrdiff_t end = run_end([&](char b) {
                    return b == ':' || b == '[' || b == ']' || b == '/' || b == '?' || b == '#'
                        || (special && b == '\\');
                });
                buffer.append(run(end));
                pointer = end - 1;
            }
            break;

        case State::Port:
            if (is_ascii_digit(static_cast<char>(c))) {
                buffer.push_back(static_cast<char>(c));
            } else if (ends_authority_part(c)) {
                if (!buffer.empty()) {
                    auto port = TRY(parse_port(buffer));
                    // A scheme without a default port gives nullopt, which equals no number, so
                    // its port is always kept.
                    if (port == default_port(url.scheme))
                        url.port.reset();
                    else
                        url.port = port;
                    buffer.clear();
                }
                state = State::PathStart;
                --pointer;
            } else {
                return std::unexpected(UrlError::InvalidPort);
            }
            break;

        case State::File:
            set_scheme("file");
            url.host.emplace();
            if (c == '/' || c == '\\') {
                state = State::FileSlash;
            } else if (base && base->scheme == "file") {
                url.host = base->host;
                url.path = base->path;
                url.query = base->query;
                if (!start_query_or_fragment(c) && c != end_of_input) {
                    url.query.reset();
                    // A drive letter starts a path of its own instead of resolving against the base.
                    if (!starts_with_windows_drive_letter(rest()))
                        shorten_path(url);
                    else
                        url.path.clear();
                    state = State::Path;
                    --pointer;
                }
            } else {
                state = State::Path;
                --pointer;
            }
            break;

        case State::FileSlash:
            if (c == '/' || c == '\\') {
                state = State::FileHost;
            } else {
                if (base && base->scheme == "file") {
                    url.host = base->host;
                    // "/path" against "file:///C:/dir" stays on drive C.
                    std::string_view base_drive = first_path_segment(*base);
                    if (!starts_with_windows_drive_letter(rest())
                        && is_normalized_windows_drive_letter(base_drive))
                        append_path_segment(url, base_drive);
                }
                state = State::Path;
                --pointer;
            }
            break;

        case State::FileHost:
            // No port is looked for: a ':' is collected like other bytes, which also lets "C:" be
            // recognised below.
            if (c == end_of_input || c == '/' || c == '\\' || c == '?' || c == '#') {
                --pointer;
                // The buffer is not cleared in this case, and Path later turns "C|" into "C:".
                if (is_windows_drive_letter(buffer)) {
                    // "file://C:/x" names a drive, not a host: the buffer becomes the first segment.
                    state = State::Path;
                } else if (buffer.empty()) {
                    url.host.emplace();
                    state = State::PathStart;
                } else {
                    // "file://localhost/x" is the local file "/x", like "file:///x".
                    if (auto error = take_host(HostKind::Domain))
                        return std::unexpected(*error);
                    if (url.host == "localhost")
                        url.host->clear();
                    state = State::PathStart;
                }
            } else {
                buffer.push_back(static_cast<char>(c));
            }
            break;

        case State::PathStart:
            if (special) {
                state = State::Path;
                if (c != '/' && c != '\\')
                    --pointer;
            } else if (!start_query_or_fragment(c) && c != end_of_input) {
                state = State::Path;
                if (c != '/')
                    --pointer;
            }
            break;

        case State::Path: {
            const bool slash = c == '/' || (special && c == '\\');
            if (c == end_of_input || slash || c == '?' || c == '#') {
                // A segment is judged once its delimiter or the end arrives. A dot segment that
                // ends the path leaves a trailing '/': "/a/b/.." gives "/a/", while "/a/b/../c"
                // gives "/a/c".
                if (is_double_dot_segment(buffer)) {
                    shorten_path(url);
                    if (!slash)
                        append_path_segment(url, "");
                } else if (is_single_dot_segment(buffer)) {
                    if (!slash)
                        append_path_segment(url, "");
                } else {
                    // Only the first segment of a file address can be a drive letter. It is
                    // normalised before it is stored, as shorten_path protects only the form with
                    // ':'.
                    if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer))
                        buffer[1] = ':';
                    append_path_segment(url, buffer);
                }
                buffer.clear();
                start_query_or_fragment(c);
            } else {
                std::ptrdiff_t end = run_end(
                    [&](char b) { return b == '/' || b == '?' || b == '#' || (special && b == '\\'); });
                // Encoded bytes go into the buffer and not the path, so the whole segment is at
                // hand for the dot checks.
                append_percent_encoded(buffer, run(end), EncodeSet::Path);
                pointer = end - 1;
            }
            break;
        }

        case State::OpaquePath:
            if (start_query_or_fragment(c) || c == end_of_input)
                break;
            if (c == ' ' && (next == '?' || next == '#')) {
                // A space just before the query or fragment would otherwise end the path with
                // a space that a round trip through the address would lose.
                url.path += "%20";
            } else {
                // Taken byte by byte and not in runs, because a space has to be checked against
                // the byte after it. Other spaces stay as they are, since this set does not hold
                // them.
                append_percent_encoded(url.path, static_cast<unsigned char>(c), EncodeSet::C0Control);
            }
            break;

        case State::Query:
            // '?' is no delimiter here, so "?a?b" gives the query "a?b".
            if (c == '#') {
                url.fragment.emplace();
                state = State::Fragment;
            } else if (c != end_of_input) {
                std::ptrdiff_t end = run_end([](char b) { return b == '#'; });
                append_percent_encoded(
                    *url.query, run(end), special ? EncodeSet::SpecialQuery : EncodeSet::Query);
                pointer = end - 1;
            }
            break;

        case State::Fragment:
            if (c != end_of_input) {
                // Nothing ends a fragment, so all the rest is taken, any further '#' included.
                append_percent_encoded(*url.fragment, run(length), EncodeSet::Fragment);
                pointer = length - 1;
            }
            break;
        }
        // Tested after the state has run, so the end itself is handled too. A state that steps
        // back at the end leaves the pointer at length - 1, and the next state then gets its own
        // turn at the end.
        if (pointer >= length)
            break;
        ++pointer;
    }
    return url;
}

} // namespace platform

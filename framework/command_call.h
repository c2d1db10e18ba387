#pragma once

// One page call of a native command, as the framework hands it to the application's dispatcher
// once the invoke key and the access rules have let it through.

#include "framework/application.h"
#include "framework/window.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace framework {

namespace access {
struct AccessEntry;
}

namespace detail {
struct PendingReply;
class JsonDocument;
} // namespace detail

using Bytes = std::vector<std::uint8_t>;

// The arguments as the page passed them: a JSON value (normally an object of named arguments),
// or raw bytes when the page passed a Uint8Array or an ArrayBuffer. A page's JSON is kept as
// the parsed text and read argument by argument (command_args.h); json() makes the whole value
// for code that wants it. Any thread may read a body, also two at once.
class InvokeBody {
public:
    InvokeBody();
    InvokeBody(nlohmann::json value);
    InvokeBody(Bytes bytes);
    explicit InvokeBody(std::shared_ptr<const detail::JsonDocument> document);

    // The raw bytes, or null for a JSON body.
    const Bytes* bytes() const { return std::get_if<Bytes>(&m_value); }
    // The JSON value, or null for raw bytes.
    const nlohmann::json* json() const;
    // The parsed text when the body came from a page as JSON, or null.
    const detail::JsonDocument* document() const;

private:
    std::variant<nlohmann::json, Bytes, std::shared_ptr<const detail::JsonDocument>> m_value;
};

// Success resolves the page's promise with the JSON value; failure rejects it with the text.
using CommandResult = std::expected<nlohmann::json, std::string>;

// One-shot and move-only. Any thread may answer; the answer reaches the page through the main
// thread. A reply dropped without an answer leaves the page's promise unsettled.
class Reply {
public:
    explicit Reply(std::shared_ptr<detail::PendingReply> pending);
    Reply(Reply&&) noexcept = default;
    Reply& operator=(Reply&&) noexcept = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() = default;

    // Any thread. Returns false when the call was answered already (nothing is sent again).
    bool send(CommandResult result);
    bool resolve(nlohmann::json value) { return send(std::move(value)); }
    bool reject(std::string text) { return send(std::unexpected(std::move(text))); }
    // Any thread. True until the first send.
    bool is_pending() const;

private:
    std::shared_ptr<detail::PendingReply> m_pending;
};

struct CallingWebview {
    std::string label;
    // The window the web view belongs to. Every web view of this framework has one, but the
    // commands take it through calling_window(), which words the failure.
    std::optional<Window> window;
    // The top-level document's address when the call arrived (not that of the calling frame).
    std::string url;
};

struct CommandCall {
    std::string name; // exactly as the page sent it
    InvokeBody body;
    CallingWebview webview;
    // The calling frame's origin as the engine reported it ("https://host:port", "app://localhost",
    // "null" for an opaque origin), empty when the request carried none.
    std::string origin;
    AppHandle app;
    Reply reply;
    // The access entries that granted the call; they live as long as the application.
    std::span<const access::AccessEntry> granted;
};

// Any thread. The calling window, or "current webview is not a WebviewWindow".
std::expected<Window, std::string> calling_window(const CommandCall& call);

} // namespace framework

#include "shared-signin/src/net/signin_http_client.h"

#include "config/settings/build_settings.h"

#include <curl/curl.h>
#include <fstream>
#include <iterator>

namespace shared_signin {

namespace {

using Clock = std::chrono::steady_clock;

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlPtr = std::unique_ptr<CURL, CurlFree>;
using SlistPtr = std::unique_ptr<curl_slist, SlistFree>;

// Bytes a header value may hold: visible ASCII, blanks and the bytes above ASCII. A control
// character (a line break above all) would let the value end the header early.
bool usable_in_header(std::string_view value)
{
    for (unsigned char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return false;
    return true;
}

std::string read_whole_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One transfer's clocks and what it has received, shared with libcurl's callbacks.
struct Transfer {
    Transfer(const SigninHttpClient::Limits* transfer_limits, CURL* handle)
        : limits(transfer_limits)
        , curl(handle)
    {
    }

    const SigninHttpClient::Limits* limits;
    CURL* curl;
    Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> headers_end;
    long status = 0;
    std::string body;
};

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line != "\r\n" && line != "\n")
        return size * count;
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    // An interim reply (100 Continue and the like) is followed by the real one.
    if (status < 200)
        return size * count;
    transfer.status = status;
    transfer.headers_end = Clock::now();
    // Only a 2xx reply's body is read; stopping here ends the transfer at once.
    if (status > 299)
        return 0;
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    static_cast<Transfer*>(user)->body.append(data, size * count);
    return size * count;
}

// Called by libcurl while the transfer runs, also when nothing arrives; a nonzero answer ends it.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(user);
    auto now = Clock::now();
    if (!transfer.headers_end)
        return now - transfer.start > transfer.limits->headers;
    if (transfer.limits->body)
        return now - *transfer.headers_end > *transfer.limits->body;
    return now - transfer.start > transfer.limits->headers;
}

} // namespace

struct SigninHttpClient::Handle {
    bool apply_options(const Limits& limits, const std::string& url, std::string_view json_body,
        curl_slist* headers, Transfer& transfer);

    CurlPtr curl;
    std::string ca_bundle;
};

bool SigninHttpClient::Handle::apply_options(const Limits& limits, const std::string& url,
    std::string_view json_body, curl_slist* headers, Transfer& transfer)
{
    CURL* handle = curl.get();
    curl_easy_reset(handle);
    bool applied = curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        // A new connection for every call: on a reused connection that dies before the reply,
        // libcurl silently sends the POST again, and a second refresh would spend the rotated
        // refresh token the platform may already have issued.
        && curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_POST, 1L) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json_body.size()))
            == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_POSTFIELDS, json_body.data()) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK
        && curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    // The progress callback is called about once a second when nothing arrives; the overall
    // limit keeps even a late callback from letting a transfer run on.
    auto overall = limits.headers + limits.body.value_or(std::chrono::milliseconds(0));
    applied = applied
        && curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(overall.count())) == CURLE_OK;
    if (limits.connect)
        applied = applied
            && curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect->count()))
                == CURLE_OK;
    if (!limits.user_agent.empty())
        applied
            = applied && curl_easy_setopt(handle, CURLOPT_USERAGENT, limits.user_agent.c_str()) == CURLE_OK;
    if (!ca_bundle.empty()) {
        curl_blob blob { ca_bundle.data(), ca_bundle.size(), CURL_BLOB_NOCOPY };
        applied = applied && curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
    }
    return applied;
}

SigninHttpClient::SigninHttpClient(std::string origin, Limits limits, const std::string& extra_ca_file)
    : m_origin(std::move(origin))
    , m_limits(std::move(limits))
    , m_handle(std::make_unique<Handle>())
{
    m_handle->curl.reset(curl_easy_init());
    if (m_handle->curl && !extra_ca_file.empty()) {
        // Setting a certificate file replaces the system's bundle, so the bundle handed over
        // holds the system's certificates followed by the extra ones.
        char* system_bundle = nullptr;
        curl_easy_getinfo(m_handle->curl.get(), CURLINFO_CAINFO, &system_bundle);
        if (system_bundle)
            m_handle->ca_bundle = read_whole_file(system_bundle) + "\n";
        m_handle->ca_bundle += read_whole_file(extra_ca_file);
    }
}

SigninHttpClient::SigninHttpClient(SigninHttpClient&&) noexcept = default;
SigninHttpClient& SigninHttpClient::operator=(SigninHttpClient&&) noexcept = default;
SigninHttpClient::~SigninHttpClient() = default;

std::expected<ReceivedReply, ReplyError> SigninHttpClient::post_json(
    std::string_view path, std::string_view json_body, std::optional<std::string_view> bearer_token)
{
    CURL* curl = m_handle ? m_handle->curl.get() : nullptr;
    if (!curl)
        return std::unexpected(ReplyError::Unavailable);
    if (bearer_token && !usable_in_header(*bearer_token))
        return std::unexpected(ReplyError::Unavailable);
    std::string url = m_origin + std::string(path);
    if (!usable_in_header(url))
        return std::unexpected(ReplyError::Unavailable);

    SlistPtr headers(curl_slist_append(nullptr, "Content-Type: application/json"));
    if (bearer_token) {
        std::string authorization = "Authorization: Bearer " + std::string(*bearer_token);
        // Appending keeps the list's head; a null answer means nothing was appended.
        if (headers && !curl_slist_append(headers.get(), authorization.c_str()))
            return std::unexpected(ReplyError::Unavailable);
    }
    if (!headers)
        return std::unexpected(ReplyError::Unavailable);

    Transfer transfer(&m_limits, curl);
    // The handle keeps its connections between calls; every option is set afresh. Settings
    // that libcurl will not take give way to its defaults, within 30 seconds for everything.
    if (!m_handle->apply_options(m_limits, url, json_body, headers.get(), transfer)) {
        static const Limits defaults { std::nullopt, std::chrono::seconds(30), std::nullopt, {} };
        transfer.limits = &defaults;
        if (!m_handle->apply_options(defaults, url, json_body, headers.get(), transfer))
            return std::unexpected(ReplyError::Unavailable);
    }

    CURLcode outcome = curl_easy_perform(curl);
    // The headers list and the token in it go with this call; nothing of them stays in the handle.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    if (!transfer.headers_end)
        return std::unexpected(ReplyError::Unavailable);
    ReceivedReply reply { transfer.status, std::nullopt };
    if (outcome == CURLE_OK && transfer.status >= 200 && transfer.status <= 299)
        reply.body = std::move(transfer.body);
    return reply;
}

SigninHttpClient::Limits signin_client_limits()
{
    return {
        .connect = std::chrono::seconds(4),
        .headers = std::chrono::seconds(8),
        .body = std::chrono::seconds(8),
        .user_agent = "KavelDesktop-Signin/0.1.0",
    };
}

SigninHttpClient signin_http_client()
{
    // libcurl takes these settings on any handle it can make at all; the defaults stand for a
    // client whose settings could not be applied, and a missing handle fails every call.
    const auto& settings = config::build_settings();
    return SigninHttpClient(settings.web_origin, signin_client_limits(), settings.extra_ca_file);
}

} // namespace shared_signin

#include "framework/detail/ipc/key_check.h"

#include "framework/detail/app_shared.h"
#include "framework/detail/ipc/parked_requests.h"

#include <cstdio>

namespace framework::detail {

bool has_invoke_key(std::string_view a, std::string_view b)
{
    // Compares every byte whatever the first difference, so that timing tells nothing.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

void drop_unkeyed_call(AppShared& app, WebKitURISchemeRequest* request)
{
    // A line and no answer: a page without the key learns nothing, not even a refusal. The
    // body is never read; the parked request is all that is kept, and only for a while.
    if (auto line = app.dropped_calls.drop(g_get_monotonic_time()))
        std::fprintf(stderr, "%s\n", line->c_str());
    park_request(app, platform::retain(request));
}

} // namespace framework::detail

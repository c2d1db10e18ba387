/*
 * Queues unanswered requests, oldest at the front, and ends them with an error when room runs out
 * or the application does.
 */
#include "framework/detail/ipc/parked_requests.h"

#include "framework/detail/app_shared.h"

namespace framework::detail {

namespace {

void end_parked(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* why)
{
    platform::GErrorPtr error(g_error_new_literal(G_IO_ERROR, code, why));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

} // namespace

void park_request(AppShared& app, platform::GObjectPtr<WebKitURISchemeRequest> request)
{
    // Room is made before the push: with 16 held, the oldest goes and 16 remain.
    while (app.unanswered.size() >= max_parked_requests) {
        end_parked(app.unanswered.front().get(), G_IO_ERROR_CONNECTION_CLOSED, "the call was never answered");
        app.unanswered.pop_front();
    }
    app.unanswered.push_back(std::move(request));
}

void finish_parked_requests(AppShared& app)
{
    for (auto& request : app.unanswered)
        end_parked(request.get(), G_IO_ERROR_CANCELLED, "the application has ended");
    // The queue's references are released only after every request was finished.
    app.unanswered.clear();
}

} // namespace framework::detail

#pragma once

// The document of the offline page: the built-in template filled in for one failed navigation.

#include <string>
#include <string_view>

namespace shell {

// Any thread. "کدِ خطا · error " followed by `web_error_status` as a signed decimal number.
std::string offline_status_text(int web_error_status);

// Any thread. The whole page (UTF-8) for a navigation that failed with `web_error_status`: the
// title shown HTML-escaped in the title and the heading, the status text HTML-escaped, and a
// script that goes to `retry_address` when the button is pressed and every 10 seconds. The
// address is written as a script string literal whose "<" are escaped too, so that nothing in it
// can end the script element.
//
// The script goes there with location.assign, not location.replace: the engine keeps a document
// loaded from text out of the session history, so the entry that a replace would take is the
// page shown before the failure. Assigning leaves the history as it was before the failure, with
// the retried page after it, and the offline page in no entry of its own.
std::string offline_page_document(
    std::string_view title, int web_error_status, std::string_view retry_address);

} // namespace shell

#include "src/offline/offline_page.h"

#include "src/offline/offline_page_document.h"

namespace shell {

void install_offline_page(framework::Window& main_window, std::string title, std::string retry_address)
{
    // The hook keeps a handle of its own window; the framework drops its hooks when the window
    // is destroyed, which ends that cycle.
    (void)main_window.on_load_failed(
        [window = main_window, title = std::move(title), retry_address = std::move(retry_address)](
            const framework::LoadFailure& failure) mutable {
            // A navigation that another one replaced: the document that replaced it is not ours
            // to cover.
            if (failure.web_error_status != framework::WebErrorStatus::OperationCancelled)
                (void)window.load_html(
                    offline_page_document(title, static_cast<int>(failure.web_error_status), retry_address));
            // The engine's own error page never shows in this window, also not for a cancelled
            // navigation, which leaves the current document in place.
            return framework::LoadFailureAction::Handled;
        });
}

} // namespace shell

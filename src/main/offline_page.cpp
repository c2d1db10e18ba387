#include "src/main/offline_page.h"

namespace shell {

// This build draws no page of its own: a failed navigation shows what the web engine shows.
void install_offline_page(framework::Window&, std::string, std::string) { }

} // namespace shell

#include "tests/standin/standin.h"

namespace standin {

void register_page_routes(httplib::SSLServer&, Standin&) { }

} // namespace standin

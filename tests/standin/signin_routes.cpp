#include "tests/standin/standin.h"

namespace standin {

struct Standin::SigninState { };

void register_signin_routes(httplib::SSLServer&, Standin&) { }

} // namespace standin

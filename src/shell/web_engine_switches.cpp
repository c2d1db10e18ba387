#include "src/shell/web_engine_switches.h"

#include "platform/process/broken_invariant.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace shell {

namespace {

void set_if_absent(const char* name)
{
    // Without overwriting, setenv keeps a value that is present, the empty one included.
    if (::setenv(name, "1", 0) != 0)
        platform::abort_on_broken_invariant(
            std::string("failed to set environment variable `") + name + "` to `1`: " + std::strerror(errno));
}

} // namespace

void set_web_engine_switches()
{
    set_if_absent("WEBKIT_DISABLE_DMABUF_RENDERER");
    set_if_absent("WEBKIT_DISABLE_COMPOSITING_MODE");
}

} // namespace shell

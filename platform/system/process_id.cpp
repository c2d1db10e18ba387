#include "platform/system/process_id.h"

#include <unistd.h>

namespace platform {

long current_process_id()
{
    return static_cast<long>(::getpid());
}

} // namespace platform

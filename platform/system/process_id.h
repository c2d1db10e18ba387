#pragma once

namespace platform {

// Any thread. The id of the running process, as the system's tools show it.
long current_process_id();

} // namespace platform

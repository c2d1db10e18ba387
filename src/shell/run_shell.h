#pragma once

// The program's entry: everything between the start of the process and the window event loop.

namespace shell {

// Main thread of the process. Never returns: a one-shot mode exits, the event loop ends the
// process with its code, or a broken invariant aborts.
[[noreturn]] void run_shell(int argc, char** argv);

} // namespace shell

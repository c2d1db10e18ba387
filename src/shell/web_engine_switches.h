#pragma once

// The web engine's rendering switches. The DMA-BUF renderer and accelerated compositing fail on
// many desktops (virtual machines, older drivers, remote sessions) with a blank window, so the
// shell turns both off unless the user or the desktop has already chosen.

namespace shell {

// Main thread, before any other thread exists (the environment is not safe to write later).
// Sets WEBKIT_DISABLE_DMABUF_RENDERER and then WEBKIT_DISABLE_COMPOSITING_MODE to "1" where
// absent; a variable that is present, even empty, is left alone. Aborts when one cannot be set.
void set_web_engine_switches();

} // namespace shell

#pragma once
// Ctrl-C and kill for a command-line tool: after watch_stop_signals(), the first SIGINT or
// SIGTERM marks a stop, and a wait for it ends at once instead of at its next look.
#include <chrono>

namespace vqr::platform {

void watch_stop_signals();
bool stop_requested();
// True as soon as a stop is requested, false when `timeout` passes first.
bool wait_for_stop(std::chrono::milliseconds timeout);

}  // namespace vqr::platform

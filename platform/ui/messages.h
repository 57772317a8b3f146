#pragma once
// Posting and sending messages to windows of this or another process of the same root.
// Messages are handled on the target window's UI thread. Pointer parameters only make sense
// inside one process, except WM_COPYDATA whose CopyData payload is copied across.
#include <optional>

#include "platform/ui/types.h"

namespace vqr::platform::ui {

// Queues the message for the window's thread and returns at once. False when the handle is not
// a window, and for WM_COPYDATA, whose payload would not outlive the call.
bool post_message(Hwnd hwnd, Uint message, WParam wParam, LParam lParam);

// Runs the window's procedure and returns its result: a direct call on the UI thread; from
// another thread or process, waits until the window's thread has handled it. 0 when the handle
// is not a window or its process ends first.
LResult send_message(Hwnd hwnd, Uint message, WParam wParam, LParam lParam);

// As send_message, but gives up when the window's thread has not taken the message within
// `timeout_ms` (the message is then dropped if not yet taken); nullopt on time-out or when the
// handle is not a window.
std::optional<LResult> send_message_timeout(Hwnd hwnd, Uint message, WParam wParam, LParam lParam, Uint timeout_ms);

}  // namespace vqr::platform::ui

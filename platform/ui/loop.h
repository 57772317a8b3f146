#pragma once
// Message loops and timers of the UI thread. A window's posted messages, its WM_TIMER messages
// and the quit request are taken from the UI thread's queue by these functions; while no loop
// of ours is pumping (inside a procedure or a nested Qt loop) they are dispatched directly.
#include <functional>

#include "platform/ui/types.h"

namespace vqr::platform::ui {

// Waits for the next message: 1 for a message, 0 for WM_QUIT (msg.wParam holds the exit
// code), -1 when called on a thread other than the UI thread.
int get_message(Msg& msg);

// The next message without waiting; false when there is none (or off the UI thread).
bool peek_message(Msg& msg, bool remove);

// Sends a taken message to its window's procedure.
LResult dispatch_message(const Msg& msg);

// Asks the UI thread's message loop to end with `exit_code`; callable from any thread once a
// window exists.
void post_quit_message(int exit_code);

// Runs get/dispatch until WM_QUIT and returns its exit code (-1 off the UI thread). Each message
// goes first to `pre_translate` (may be empty) and is not dispatched when that answers true.
int run_message_loop(const std::function<bool(Msg&)>& pre_translate);

// A WM_TIMER (wParam = id) every `elapse_ms` for the window, coalesced while one is pending.
// Setting an existing id restarts it. Returns `id`, or 0 when the window is not this thread's.
Uint set_timer(Hwnd hwnd, Uint id, Uint elapse_ms);
bool kill_timer(Hwnd hwnd, Uint id);

}  // namespace vqr::platform::ui

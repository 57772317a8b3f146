/*
 * Message-loop and timer entry points that forward to Core and work only on the UI thread.
 * Elsewhere ui_core gives null, so get_message answers -1, peek_message false, dispatch_message 0,
 * set_timer 0 and kill_timer false. post_quit_message needs only a core.
 */
#include "platform/ui/loop.h"

#include "platform/ui/backend/core.h"

namespace vqr::platform::ui {
namespace {

using backend::Core;

Core* ui_core() {
    Core* core = Core::get();
    return core && core->on_ui_thread() ? core : nullptr;
}

}  // namespace

int get_message(Msg& msg) {
    Core* core = ui_core();
    if (core == nullptr) return -1;
    // Waits for a message and removes it from the queue.
    core->next(msg, true, true);
    return msg.message == WM_QUIT ? 0 : 1;
}

bool peek_message(Msg& msg, bool remove) {
    Core* core = ui_core();
    return core != nullptr && core->next(msg, false, remove);
}

LResult dispatch_message(const Msg& msg) {
    Core* core = ui_core();
    return core ? core->dispatch(msg) : 0;
}

void post_quit_message(int exit_code) {
    if (Core* core = Core::get()) core->post_quit(exit_code);
}

int run_message_loop(const std::function<bool(Msg&)>& pre_translate) {
    Msg msg;
    for (;;) {
        const int got = get_message(msg);
        if (got < 0) return -1;
        // The exit code that post_quit_message put into WM_QUIT's wParam.
        if (got == 0) return static_cast<int>(msg.wParam);
        if (pre_translate && pre_translate(msg)) continue;
        dispatch_message(msg);
    }
}

Uint set_timer(Hwnd hwnd, Uint id, Uint elapse_ms) {
    Core* core = ui_core();
    // The caller's own id is returned on success, so an id of 0 cannot be told apart from failure.
    return core && core->set_timer(hwnd, id, elapse_ms) ? id : 0;
}

bool kill_timer(Hwnd hwnd, Uint id) {
    Core* core = ui_core();
    return core && core->kill_timer(hwnd, id);
}

}  // namespace vqr::platform::ui

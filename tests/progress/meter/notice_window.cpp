// Helper of the progress tests: a real window in its own process that prints every message it
// receives from the meter or the watchdog as "MESSAGE WPARAM LPARAM" (after "ready HWND").
#include <cstdio>
#include <cstdlib>

#include "platform/ui/loop.h"
#include "platform/ui/window.h"
#include "progress/progress_messages.h"

namespace ui = vqr::platform::ui;

int main() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::WindowParams params;
    params.caption = "notices";
    params.proc = [](ui::Hwnd h, ui::Uint m, ui::WParam w, ui::LParam l) -> ui::LResult {
        switch (m) {
        case vqr::WM_PROGRESSIF_STATUS:
        case vqr::WM_PROGRESSIF_WAIT:
        case vqr::WM_USERUPDATE:
            std::printf("%u %lu %ld\n", m, static_cast<unsigned long>(w), static_cast<long>(l));
            std::fflush(stdout);
            return 0;
        case ui::WM_CLOSE:
            ui::destroy_window(h);
            ui::post_quit_message(0);
            return 0;
        default:
            return ui::def_window_proc(h, m, w, l);
        }
    };
    const ui::Hwnd hwnd = ui::create_window(params);
    if (hwnd == 0) return 2;
    std::printf("ready %u\n", hwnd);
    std::fflush(stdout);
    return ui::run_message_loop({});
}

/*
 * Implements the shared helpers: the path of a helper program, a message pump with a deadline, and
 * the Recorder window. pump_until drains and dispatches every queued message, then checks the
 * condition, and sleeps 2 ms between rounds. Recorder's procedure, called through that
 * dispatching, appends each message and WM_COPYDATA payload to the Recorder's own vectors.
 */
#include "tests/platform/ui/ui_test_support.h"

#include <chrono>
#include <thread>

#include "platform/ui/loop.h"
#include "platform/ui/window.h"
#include "tests/support/test_env.h"

namespace vqr::test {
namespace ui = platform::ui;

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::string helper_path(const char* name) { return (bin_dir() / name).string(); }

bool pump_until(const std::function<bool()>& done, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        ui::Msg msg;
        while (ui::peek_message(msg, true)) {
            // A WM_QUIT is taken off the queue but dropped instead of dispatched.
            if (msg.message != ui::WM_QUIT) ui::dispatch_message(msg);
        }
        // The condition is checked after each drain, so messages just delivered count.
        if (done()) return true;
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

Recorder::Recorder(std::function<ui::LResult(const ui::Msg&)> answer_fn) : answer(std::move(answer_fn)) {
    ui::WindowParams params;
    params.caption = "recorder";
    // The procedure captures this, so a Recorder must stay in place while its window lives, which
    // the deleted copy operations keep.
    params.proc = [this](ui::Hwnd h, ui::Uint m, ui::WParam w, ui::LParam l) -> ui::LResult {
        const ui::Msg msg{h, m, w, l};
        messages.push_back(msg);
        if (m == ui::WM_COPYDATA) {
            const auto* cd = reinterpret_cast<const ui::CopyData*>(l);
            // The payload bytes are copied into a string owned by the Recorder.
            copydata.emplace_back(static_cast<const char*>(cd->lpData), cd->cbData);
        }
        return answer ? answer(msg) : 0;
    };
    hwnd = ui::create_window(params);
}

Recorder::~Recorder() { ui::destroy_window(hwnd); }

std::vector<ui::Msg> Recorder::received(ui::Uint message) const {
    std::vector<ui::Msg> out;
    for (const ui::Msg& m : messages) {
        if (m.message == message) out.push_back(m);
    }
    return out;
}

}  // namespace vqr::test

// Message loops and timers: modal runs ended by end_dialog, modeless loops with a pre-translate
// hook ended by a quit request, coalesced and killed timers.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/dialog.h"
#include "platform/ui/loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "tests/platform/ui/sample_dialog.h"
#include "tests/platform/ui/ui_test_support.h"

namespace vqr::test {
namespace {

namespace ui = platform::ui;
using ui::Hwnd;
using ui::LResult;

// The dialog procedure captures locals by reference, so every check after dialog_box reads what it
// recorded while the modal run was still going.
TEST(UiLoop, ModalRunEndsWithTheEndDialogCodeAfterTimerTicks) {
    sample::register_gauge_class();
    Recorder owner;
    int ticks = 0;
    bool owner_disabled_inside = false;
    Hwnd dialog = 0;
    ui::DialogParams params;
    params.owner = owner.hwnd;
    params.proc = [&](Hwnd h, ui::Uint m, ui::WParam w, ui::LParam) -> LResult {
        if (m == ui::WM_INITDIALOG) {
            dialog = h;
            // The WM_INITDIALOG answer is whether set_timer handed back the id it was asked for;
            // timer 20 then ticks every 10 ms.
            return ui::set_timer(h, 20, 10) == 20;
        }
        // The && stops before ++ on any other message, so ticks counts only WM_TIMER for id 20; on
        // the third such tick the owner is checked while still inside the modal run, then the
        // timer is killed and 1234 becomes dialog_box's result.
        if (m == ui::WM_TIMER && w == 20 && ++ticks == 3) {
            owner_disabled_inside = !ui::is_window_enabled(owner.hwnd);
            ui::kill_timer(h, 20);
            ui::end_dialog(h, 1234);
        }
        return 0;
    };
    EXPECT_EQ(ui::dialog_box(sample::dialog_template(), params), 1234);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(owner_disabled_inside);
    EXPECT_TRUE(ui::is_window_enabled(owner.hwnd));
    EXPECT_FALSE(ui::is_window(dialog));
    // set_timer answers 0 for a dead handle, the same 0 the init step above treats as failure.
    EXPECT_EQ(ui::set_timer(dialog, 1, 10), 0u) << "no timers for a window that is gone";
}

TEST(UiLoop, ModelessLoopFeedsThePreTranslateHookAndEndsOnQuit) {
    sample::register_gauge_class();
    std::vector<ui::Uint> dispatched;
    // Only messages at or above WM_USER are recorded, so the WM_NULL the hook sees below never
    // shows up in dispatched.
    const Hwnd h = ui::create_dialog(sample::dialog_template(), ui::DialogParams{0, [&](Hwnd hwnd, ui::Uint m, ui::WParam, ui::LParam) -> LResult {
        if (m >= ui::WM_USER) dispatched.push_back(m);
        if (m == ui::WM_USER + 3) {
            // Ending the dialog and asking for a quit with 55 does not drop WM_USER + 4, which is
            // already queued by then.
            ui::end_dialog(hwnd, 0);
            ui::post_quit_message(55);
        }
        return 0;
    }});
    ASSERT_NE(h, 0u);
    ui::post_message(h, ui::WM_USER + 1, 0, 0);
    ui::post_message(h, ui::WM_USER + 2, 0, 0);
    // From another thread, too: posts are queued for the UI thread.
    std::thread([h] { ui::post_message(h, ui::WM_USER + 3, 0, 0); }).join();
    // The thread was joined before this post, so WM_USER + 3 sits ahead of WM_USER + 4 in the
    // queue.
    ui::post_message(h, ui::WM_USER + 4, 0, 0);

    std::vector<ui::Uint> seen;
    // Each message goes to the hook first and a true answer swallows it, which is why WM_USER + 2
    // is in seen but not in dispatched; the loop returns the quit code.
    const int code = ui::run_message_loop([&](ui::Msg& m) {
        if (m.hwnd == h) seen.push_back(m.message);
        return m.message == ui::WM_USER + 2;  // swallowed
    });
    EXPECT_EQ(code, 55);
    EXPECT_EQ(seen, (std::vector<ui::Uint>{ui::WM_USER + 1, ui::WM_USER + 2, ui::WM_USER + 3, ui::WM_USER + 4, ui::WM_NULL}))
        << "the quit comes after everything queued before it";
    EXPECT_EQ(dispatched, (std::vector<ui::Uint>{ui::WM_USER + 1, ui::WM_USER + 3, ui::WM_USER + 4}));
    EXPECT_FALSE(ui::is_window_visible(h)) << "end_dialog hides a modeless dialog";
    // destroy_window still succeeds because end_dialog only hid the modeless dialog.
    EXPECT_TRUE(ui::destroy_window(h));

    ui::Msg msg;
    EXPECT_FALSE(ui::peek_message(msg, true)) << "nothing left behind";
    int off_thread = 0;
    // get_message called off the UI thread answers -1 instead of waiting.
    std::thread([&] { off_thread = ui::get_message(msg); }).join();
    EXPECT_EQ(off_thread, -1);
}

TEST(UiLoop, TimersCoalesceWhileUnhandledAndStopWhenKilled) {
    Recorder rec;
    ASSERT_EQ(ui::set_timer(rec.hwnd, 7, 5), 7u);
    ASSERT_EQ(ui::set_timer(rec.hwnd, 8, 5), 8u);
    // Sleeping 60 ms without pumping lets about twelve 5 ms periods pass for each timer.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_TRUE(pump_until([&] { return rec.received(ui::WM_TIMER).size() >= 2; }, 5000));
    // Many periods passed without pumping; each timer still came once.
    const auto first = rec.received(ui::WM_TIMER);
    ASSERT_EQ(first.size(), 2u);
    // Ids 7 and 8 sum to 15, so the two messages are one from each timer, in whichever order they
    // came.
    EXPECT_EQ(first[0].wParam + first[1].wParam, 15u);

    EXPECT_TRUE(ui::kill_timer(rec.hwnd, 7));
    EXPECT_FALSE(ui::kill_timer(rec.hwnd, 7));
    rec.messages.clear();
    // Five ticks after the kill must all be timer 8; one stray tick from 7 fails the loop below.
    ASSERT_TRUE(pump_until([&] { return rec.received(ui::WM_TIMER).size() >= 5; }, 5000));
    for (const ui::Msg& m : rec.received(ui::WM_TIMER)) EXPECT_EQ(m.wParam, 8u);
}

TEST(UiLoop, QuitDuringAModalRunEndsItAndStaysQueued) {
    sample::register_gauge_class();
    ui::DialogParams params;
    params.proc = [](Hwnd, ui::Uint m, ui::WParam, ui::LParam) -> LResult {
        // A quit posted during WM_INITDIALOG ends the modal run without any end_dialog, so
        // dialog_box returns 0.
        if (m == ui::WM_INITDIALOG) ui::post_quit_message(9);
        return 0;
    };
    EXPECT_EQ(ui::dialog_box(sample::dialog_template(), params), 0);
    ui::Msg msg;
    // The quit stays in the queue with its code 9, left for whatever loop runs next.
    ASSERT_TRUE(ui::peek_message(msg, true));
    EXPECT_EQ(msg.message, ui::WM_QUIT);
    EXPECT_EQ(msg.wParam, 9u);
}

}  // namespace
}  // namespace vqr::test

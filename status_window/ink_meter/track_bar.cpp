/*
 * A horizontal slider whose state lives in a TRACKBARINFO held as the window's user data.
 * TrackBarProc allocates that state on WM_CREATE, frees it on WM_DESTROY and sends every other
 * message to a handler. Positions map to pixels in reverse: TrackBarThumbX puts iMin at the right
 * end, and TrackBarPosAt inverts that mapping. Key, timer, click and drag handlers change the
 * position, invalidate the window and report the change to the parent as WM_HSCROLL. WM_USER
 * commands go to ApplyTrackBarCommand, which changes the state without notifying the parent.
 */
#include "status_window/ink_meter/track_bar.h"

#include <algorithm>

#include "platform/ui/keyboard.h"
#include "platform/ui/loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/painter.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

constexpr ui::ColorRef CLR_TRACK = ui::rgb(0xC0, 0xC0, 0xC0);
constexpr ui::ColorRef CLR_THUMB = ui::rgb(0x30, 0x70, 0xC0);
constexpr ui::ColorRef CLR_THUMB_DISABLED = ui::rgb(0xA0, 0xA0, 0xA0);
constexpr ui::ColorRef CLR_TICK = ui::rgb(0x50, 0x50, 0x50);
constexpr ui::ColorRef CLR_MARK = ui::rgb(0xE0, 0x10, 0x10);
constexpr ui::ColorRef CLR_FOCUS = ui::rgb(0x00, 0x00, 0x00);

void SetRange(TRACKBARINFO& info, int iMin, int iMax) {
    // Equal bounds become 0..1 so the range is never empty. Bounds given in either order are
    // accepted.
    if (iMin == iMax) {
        iMin = 0;
        iMax = 1;
    }
    info.iMin = std::min(iMin, iMax);
    info.iMax = std::max(iMin, iMax);
    // Example: with the range set to 10..50, a position of 5 becomes 10 and a mark of 60 is
    // cleared.
    if (info.iPos < info.iMin || info.iPos > info.iMax) info.iPos = info.iMin;
    if (info.iMark < info.iMin || info.iMark > info.iMax) info.iMark = -1;
}

// Pixels kept free at both ends so the thumb fits.
int Margin(const TRACKBARINFO& info) { return info.iThumbWidth / 2 + 1; }

void Notify(ui::Hwnd hWnd, int iCode, int iPos) {
    // The code and the position are each cut to 16 bits, so the parent sees only the low word of
    // the position.
    ui::send_message(ui::get_parent(hWnd), WM_HSCROLL, ui::make_wparam(static_cast<std::uint16_t>(iCode), static_cast<std::uint16_t>(iPos)),
                     static_cast<ui::LParam>(hWnd));
}

int Width(ui::Hwnd hWnd) {
    const auto rc = ui::get_window_rect(hWnd);
    // A width of 0 still works: TrackBarThumbX and TrackBarPosAt use a span of at least 1.
    return rc ? rc->width() : 0;
}

void Paint(const TRACKBARINFO& info, ui::Painter& p, int cx, int cy) {
    const int m = Margin(info);
    const int mid = cy / 2;
    p.fill_rect(ui::Rect{m, mid - 2, cx - m, mid + 2}, CLR_TRACK);
    if (info.iTickSpacing > 0) {
        // The spacing > 0 check above keeps this loop from running forever. Ticks start at iMin
        // and run towards iMax.
        for (int v = info.iMin; v <= info.iMax; v += info.iTickSpacing) {
            const int x = TrackBarThumbX(info, v, cx);
            p.line(ui::Point{x, cy - 4}, ui::Point{x, cy - 1}, CLR_TICK, 1);
        }
    }
    if (info.iMark >= 0) {
        const int x = TrackBarThumbX(info, info.iMark, cx);
        p.line(ui::Point{x, 0}, ui::Point{x, 4}, CLR_MARK, 2);
    }
    const int x = TrackBarThumbX(info, info.iPos, cx);
    // Example: thumb width 11 at x 50 fills 45..56, so the thumb is 11 pixels wide, centred on x,
    // and two thirds of the height tall.
    const ui::Rect thumb{x - info.iThumbWidth / 2, mid - cy / 3, x + info.iThumbWidth / 2 + 1, mid + cy / 3};
    p.fill_rect(thumb, info.bEnable ? CLR_THUMB : CLR_THUMB_DISABLED);
    if (info.bFocus) p.frame_rect(ui::Rect{0, 0, cx, cy}, CLR_FOCUS);
}

void StepAndNotify(ui::Hwnd hWnd, TRACKBARINFO& info, int iDelta) {
    if (StepTrackBar(info, iDelta)) {
        ui::invalidate_window(hWnd);
        // A positive delta moves the thumb towards the maximum (left) and is reported as
        // TB_LINEUP. A step that hits an end of the range is not reported.
        Notify(hWnd, iDelta > 0 ? TB_LINEUP : TB_LINEDOWN, info.iPos);
    }
}

void StopRepeat(ui::Hwnd hWnd, TRACKBARINFO& info) {
    info.iHeldStep = 0;
    ui::kill_timer(hWnd, TRACKBAR_TIMER_ID);
}

int KeyStep(ui::WParam vk) {
    // Since the maximum is at the left, left and up add 1 and move the thumb left.
    if (vk == ui::VK_LEFT || vk == ui::VK_UP) return 1;
    if (vk == ui::VK_RIGHT || vk == ui::VK_DOWN) return -1;
    return 0;
}

// The x of a mouse message.
int MouseX(ui::LParam lParam) { return static_cast<std::int16_t>(ui::loword(static_cast<std::uintptr_t>(lParam))); }

// An arrow key steps at once and, held, again at the repeat period.
void OnKeyDown(ui::Hwnd hWnd, TRACKBARINFO& info, ui::WParam vk) {
    const int iStep = KeyStep(vk);
    if (iStep == 0 || !info.bEnable) return;
    StepAndNotify(hWnd, info, iStep);
    // Every key-down steps once. The timer is started only when the held direction changes, so
    // repeated key-downs do not restart it.
    if (info.iHeldStep != iStep) {
        info.iHeldStep = iStep;
        ui::set_timer(hWnd, TRACKBAR_TIMER_ID, static_cast<ui::Uint>(info.iRepeatMs));
    }
}

// On the thumb a drag starts; beside it the thumb moves a page towards the click, never past it.
void OnButtonDown(ui::Hwnd hWnd, TRACKBARINFO& info, ui::LParam lParam) {
    if (!info.bEnable) return;
    // Focus is taken for any click, on the thumb or beside it.
    ui::set_focus(hWnd);
    const int cx = Width(hWnd);
    const int x = MouseX(lParam);
    const int thumb = TrackBarThumbX(info, info.iPos, cx);
    // A click counts as on the thumb when it is within half the thumb width of its centre.
    if (std::abs(x - thumb) <= info.iThumbWidth / 2) {
        info.bDragging = true;
        ui::set_capture(hWnd);
        return;
    }
    const int target = TrackBarPosAt(info, x, cx);
    // Example: with position 20 and page size 10, a click at position 25 moves to 25, and a click
    // at 60 moves to 30.
    const int delta = std::clamp(target - info.iPos, -info.iPageSize, info.iPageSize);
    if (StepTrackBar(info, delta)) {
        ui::invalidate_window(hWnd);
        Notify(hWnd, delta > 0 ? TB_PAGEUP : TB_PAGEDOWN, info.iPos);
    }
}

void OnMouseMove(ui::Hwnd hWnd, TRACKBARINFO& info, ui::LParam lParam) {
    if (!info.bDragging) return;
    // TrackBarPosAt clamps x to the track, so a drag past either end stops at iMin or iMax.
    const int iPos = TrackBarPosAt(info, MouseX(lParam), Width(hWnd));
    if (iPos != info.iPos) {
        info.iPos = iPos;
        ui::invalidate_window(hWnd);
        Notify(hWnd, TB_THUMBTRACK, iPos);
    }
}

void OnButtonUp(ui::Hwnd hWnd, TRACKBARINFO& info) {
    if (!info.bDragging) return;
    info.bDragging = false;
    ui::release_capture();
    // TB_ENDTRACK is sent even when the drag moved nothing.
    Notify(hWnd, TB_ENDTRACK, info.iPos);
}

}  // namespace

int ApplyTrackBarCommand(TRACKBARINFO& info, int iCommand, ui::LParam lParam) {
    // Only commands other than 0 use this int value.
    const int iValue = static_cast<int>(lParam);
    switch (iCommand) {
    case 0:
        // Each bound is a 16-bit word, so it lies in 0..65535.
        SetRange(info, ui::loword(static_cast<std::uintptr_t>(lParam)), ui::hiword(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case 8:
        SetRange(info, info.iMin, iValue);
        return 0;
    case 2:
        info.iPos = iValue < info.iMin || iValue > info.iMax ? info.iMin : iValue;
        return 0;
    case 3:
        return info.iPos;
    case 9:
        return info.iMax;
    case 5:
        if (iValue < info.iMin || iValue > info.iMax) {
            info.iMark = -1;
            return 0;
        }
        info.iMark = iValue;
        return 1;
    case 7:
        // The step is not reported to the parent.
        StepTrackBar(info, iValue == 0 ? 1 : -1);
        return 0;
    case 1:
        // Negative spacing is treated as 0, which means no ticks.
        info.iTickSpacing = std::max(iValue, 0);
        return 0;
    case 4:
        info.iPageSize = std::max(iValue, 1);
        return 0;
    case 6:
        info.iThumbWidth = std::clamp(iValue, 3, 64);
        return 0;
    case 11:
        // A new period takes effect the next time an arrow key starts the timer.
        info.iRepeatMs = std::clamp(iValue, 10, 2000);
        return 0;
    default:
        // Unknown commands change nothing; TrackBarProc still invalidates the window.
        return 0;
    }
}

bool StepTrackBar(TRACKBARINFO& info, int iDelta) {
    // Returns false without changing anything when the position already sits at the end of the
    // range it would pass.
    const int iNew = std::clamp(info.iPos + iDelta, info.iMin, info.iMax);
    if (iNew == info.iPos) return false;
    info.iPos = iNew;
    return true;
}

int TrackBarThumbX(const TRACKBARINFO& info, int iPos, int cx) {
    const int m = Margin(info);
    const int span = std::max(cx - 2 * m, 1);
    // Example: cx 100 with thumb width 11 gives margin 6 and span 88. On range 0..100, position 0
    // is at x 94, 50 at x 50 and 100 at x 6.
    return cx - m - span * (iPos - info.iMin) / std::max(info.iMax - info.iMin, 1);
}

int TrackBarPosAt(const TRACKBARINFO& info, int x, int cx) {
    const int m = Margin(info);
    const int span = std::max(cx - 2 * m, 1);
    const int range = info.iMax - info.iMin;
    const int offset = std::clamp(cx - m - x, 0, span);
    // Adding span / 2 rounds to the nearest position. Example, with the same numbers: x 50 gives
    // offset 44, and (4400 + 44) / 88 = 50. x 0 is clamped to offset 88 and gives 100.
    return info.iMin + (offset * range + span / 2) / span;
}

ui::LResult TrackBarProc(ui::Hwnd hWnd, ui::Uint uMsg, ui::WParam wParam, ui::LParam lParam) {
    auto* pInfo = reinterpret_cast<TRACKBARINFO*>(ui::user_data(hWnd));
    if (uMsg == ui::WM_CREATE) {
        // The state belongs to the window until WM_DESTROY deletes it.
        ui::set_user_data(hWnd, reinterpret_cast<std::uintptr_t>(new TRACKBARINFO()));
        return 0;
    }
    // Messages that arrive before WM_CREATE or after WM_DESTROY are ignored.
    if (pInfo == nullptr) return 0;
    TRACKBARINFO& info = *pInfo;
    switch (uMsg) {
    case ui::WM_DESTROY:
        // Destroying the window during a drag releases the mouse capture.
        if (ui::get_capture() == hWnd) ui::release_capture();
        ui::kill_timer(hWnd, TRACKBAR_TIMER_ID);
        // The user data is cleared before the delete, so later messages find no state.
        ui::set_user_data(hWnd, 0);
        delete pInfo;
        return 0;
    case ui::WM_SETFOCUS:
    case ui::WM_KILLFOCUS:
        info.bFocus = uMsg == ui::WM_SETFOCUS;
        // Losing focus stops key repeat; otherwise the timer would keep stepping with no key-up to
        // end it.
        if (!info.bFocus) StopRepeat(hWnd, info);
        ui::invalidate_window(hWnd);
        return 0;
    case ui::WM_ENABLE:
        info.bEnable = wParam != 0;
        ui::invalidate_window(hWnd);
        return 0;
    case ui::WM_PAINT: {
        const auto rc = ui::get_window_rect(hWnd);
        if (rc) Paint(info, *reinterpret_cast<ui::Painter*>(wParam), rc->width(), rc->height());
        return 0;
    }
    case ui::WM_KEYDOWN:
        OnKeyDown(hWnd, info, wParam);
        return 0;
    case ui::WM_KEYUP:
        // Releasing any arrow key stops the repeat, whichever direction is held.
        if (KeyStep(wParam) != 0) StopRepeat(hWnd, info);
        return 0;
    case ui::WM_TIMER:
        if (wParam == TRACKBAR_TIMER_ID && info.iHeldStep != 0) StepAndNotify(hWnd, info, info.iHeldStep);
        return 0;
    case ui::WM_LBUTTONDOWN:
        OnButtonDown(hWnd, info, lParam);
        return 0;
    case ui::WM_MOUSEMOVE:
        OnMouseMove(hWnd, info, lParam);
        return 0;
    case ui::WM_LBUTTONUP:
        OnButtonUp(hWnd, info);
        return 0;
    case ui::WM_USER: {
        const int iResult = ApplyTrackBarCommand(info, static_cast<int>(wParam), lParam);
        // Every command redraws, queries included.
        ui::invalidate_window(hWnd);
        return iResult;
    }
    default:
        return 0;
    }
}

}  // namespace vqr

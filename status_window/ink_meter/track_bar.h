#pragma once
// The track bar (KLTrackBarLIB): a horizontal slider whose maximum is at the left end, so the
// left and up keys (+1) move the thumb left. WM_USER with wParam = command and lParam = value:
//   0 range (low word minimum, high word maximum; equal values give 0-1), 8 maximum keeping the
//   minimum, 2 position (outside the range: the minimum), 3 answers the position, 9 the maximum,
//   5 mark position (1 when inside the range, else the mark is cleared and 0), 7 one step
//   (value 0: +1, 1: -1), 1 tick spacing (0: none), 4 page size of a click beside the thumb,
//   6 thumb width in pixels, 11 key repeat period in ms.
// Position changes are reported to the parent as WM_HSCROLL (low word of wParam: TB_THUMBTRACK
// while dragging, TB_ENDTRACK at the end of a drag, TB_LINEUP/TB_LINEDOWN for steps,
// TB_PAGEUP/TB_PAGEDOWN for clicks; high word: the position), lParam the track bar.
#include "platform/ui/types.h"

namespace vqr {

inline constexpr platform::ui::Uint TRACKBAR_TIMER_ID = 99;
inline constexpr platform::ui::Uint WM_HSCROLL = 0x0114;

enum : int { TB_LINEUP = 0, TB_LINEDOWN = 1, TB_PAGEUP = 2, TB_PAGEDOWN = 3, TB_THUMBTRACK = 5, TB_ENDTRACK = 8 };

struct TRACKBARINFO {
    int iMin = 0;
    int iMax = 100;
    int iPos = 0;
    int iMark = -1;  // -1: no mark
    int iTickSpacing = 0;
    int iPageSize = 10;
    int iThumbWidth = 11;
    int iRepeatMs = 100;
    int iHeldStep = 0;  // +1 or -1 while an arrow key is held
    bool bDragging = false;
    bool bFocus = false;
    bool bEnable = true;
};

// The command's effect; its answer (position, maximum, mark accepted) or 0.
int ApplyTrackBarCommand(TRACKBARINFO& info, int iCommand, platform::ui::LParam lParam);
// The step routine: moves the position by iDelta within the range; true when it moved.
bool StepTrackBar(TRACKBARINFO& info, int iDelta);

// The thumb's centre for the position, and the position at x, in a track cx pixels wide.
int TrackBarThumbX(const TRACKBARINFO& info, int iPos, int cx);
int TrackBarPosAt(const TRACKBARINFO& info, int x, int cx);

platform::ui::LResult TrackBarProc(platform::ui::Hwnd hWnd, platform::ui::Uint uMsg, platform::ui::WParam wParam,
                                   platform::ui::LParam lParam);

}  // namespace vqr

#pragma once
// The ink meter and track bar window classes of the library, registered together when the
// library starts and unregistered when it ends. Both are controls of dialog templates.
//
// Ink meter (KLInkMeterLIB): WM_USER with wParam = command and lParam = the caller's data block
// (const int*, see ink_meter_info.h) answers 1 when the command was taken, 0 when refused.
#include <string_view>

#include "platform/ui/painter.h"
#include "status_window/ink_meter/ink_meter_info.h"

namespace vqr {

inline constexpr const char* INKMETER_CLASS = "KLInkMeterLIB";
inline constexpr const char* TRACKBAR_CLASS = "KLTrackBarLIB";

// False when a class of either name is registered already.
bool RegisterInkMeterClasses();
void UnregisterInkMeterClasses();

// The state of a meter of this process; null when the window is not a meter.
const INKMETERINFO* GetInkMeterInfo(platform::ui::Hwnd hWnd);

// The point size of the percentage text: 9, shrinking one step at a time (not below 1) until
// the text fits cx x cy pixels in that face.
int FitTextPoints(std::string_view text, std::string_view face, int cx, int cy);

// Draws the meter as it shows `info` into the painter's area of cx x cy pixels.
void PaintInkMeter(const INKMETERINFO& info, platform::ui::Painter& painter, int cx, int cy);

// Geometry of the isometric tank (styles 21-25) drawn in `rc` at `iLevel`: its faces, and the
// ink's faces, each four corners.
struct ISOTANK {
    platform::ui::Point aFront[4];
    platform::ui::Point aSide[4];
    platform::ui::Point aTop[4];
    platform::ui::Point aInkFront[4];
    platform::ui::Point aInkSide[4];
    platform::ui::Point aInkTop[4];
};
ISOTANK ComputeIsometricTank(const platform::ui::Rect& rc, int iLevel);

}  // namespace vqr

#include "status_window/ink_meter/ink_meter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/core/format.h"
#include "platform/core/text.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "status_window/ink_meter/track_bar.h"

namespace vqr {

namespace ui = platform::ui;
using ui::ColorRef;
using ui::Point;
using ui::Rect;

namespace {

// Isometric tank constants.
constexpr double ISO_FRONT_ANGLE = 60.0;  // slant of the glass highlight
constexpr double ISO_DEPTH_ANGLE = 22.5;  // rise of the depth edges
constexpr double ISO_DEPTH_FACTOR = 4.0;  // face width / depth length
constexpr double ISO_FACE_FACTOR = 0.2;   // highlight width / face width

constexpr int TEXT_START_POINTS = 9;
constexpr const char* TEXT_FACE = "Arial";
constexpr ColorRef CLR_BUTTONFACE = ui::rgb(0xF0, 0xF0, 0xF0);
constexpr ColorRef CLR_GLASS = ui::rgb(0xE4, 0xE4, 0xE4);
constexpr ColorRef CLR_FRAME = ui::rgb(0x60, 0x60, 0x60);
constexpr ColorRef CLR_DISABLED = ui::rgb(0xA0, 0xA0, 0xA0);
constexpr ColorRef CLR_TEXT = ui::rgb(0, 0, 0);
constexpr ColorRef CLR_WARNING = ui::rgb(0xFF, 0xC8, 0x00);
constexpr ColorRef CLR_ERROR = ui::rgb(0xE0, 0x10, 0x10);
constexpr ColorRef CLR_WHITE = ui::rgb(0xFF, 0xFF, 0xFF);

constexpr ColorRef CLR_INK_BLACK = ui::rgb(0x20, 0x20, 0x20);
constexpr ColorRef CLR_INK_CYAN = ui::rgb(0x00, 0xA0, 0xE0);
constexpr ColorRef CLR_INK_MAGENTA = ui::rgb(0xE0, 0x00, 0x80);
constexpr ColorRef CLR_INK_YELLOW = ui::rgb(0xF0, 0xD0, 0x00);
constexpr ColorRef CLR_INK_LIGHTCYAN = ui::rgb(0x70, 0xD0, 0xF0);
constexpr ColorRef CLR_INK_LIGHTMAGENTA = ui::rgb(0xF0, 0x80, 0xC0);
constexpr ColorRef CLR_INK_OTHER = ui::rgb(0x50, 0x50, 0x50);

// The two numberings a meter is given its ink in. The ink tank view sends a colour index (own-area
// mode): black 0, magenta 2, yellow 4, cyan and light cyan 5, light magenta 6. The ink order
// dialogs send a colour number in the count: black 1, cyan 2, magenta 3, yellow 4, light cyan 5,
// light magenta 6.
constexpr ColorRef kIndexColours[] = {
    CLR_INK_BLACK, CLR_INK_OTHER, CLR_INK_MAGENTA, CLR_INK_OTHER, CLR_INK_YELLOW, CLR_INK_CYAN, CLR_INK_LIGHTMAGENTA,
};
constexpr ColorRef kNumberColours[] = {
    CLR_INK_OTHER, CLR_INK_BLACK, CLR_INK_CYAN, CLR_INK_MAGENTA, CLR_INK_YELLOW, CLR_INK_LIGHTCYAN, CLR_INK_LIGHTMAGENTA,
};

template <std::size_t N>
ColorRef InkColour(const ColorRef (&aColours)[N], int iNumber) {
    return iNumber >= 0 && iNumber < static_cast<int>(N) ? aColours[iNumber] : CLR_INK_OTHER;
}

// The colour of the meter's one ink.
ColorRef MeterColour(const INKMETERINFO& info) {
    return info.bOwnArea ? InkColour(kIndexColours, info.iColourIndex) : InkColour(kNumberColours, info.nInkCount);
}

// A colour darkened by a grey of the palette (255: unchanged).
ColorRef Shade(ColorRef colour, ColorRef grey) {
    const int g = ui::red_of(grey);
    const auto part = [g](std::uint8_t c) { return static_cast<std::uint8_t>(c * (160 + g * 95 / 255) / 255); };
    return ui::rgb(part(ui::red_of(colour)), part(ui::green_of(colour)), part(ui::blue_of(colour)));
}

Point At(double x, double y) { return Point{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))}; }

// A bar filled from the bottom to iLevel of iScale.
void DrawBar(ui::Painter& p, const Rect& rc, int iLevel, int iScale, ColorRef ink) {
    p.fill_rect(rc, CLR_GLASS);
    const int iFill = rc.height() * std::clamp(iLevel, 0, iScale) / std::max(iScale, 1);
    if (iFill > 0) p.fill_rect(Rect{rc.left, rc.bottom - iFill, rc.right, rc.bottom}, ink);
    p.frame_rect(rc, CLR_FRAME);
}

void DrawReserveLine(ui::Painter& p, const Rect& rc, int iMark, int iScale) {
    if (iMark <= 0) return;
    const int y = rc.bottom - rc.height() * std::min(iMark, iScale) / std::max(iScale, 1);
    p.line(Point{rc.left, y}, Point{rc.right - 1, y}, CLR_ERROR, 1);
}

void DrawMarks(ui::Painter& p, const INKMETERINFO& info, int cx) {
    const int s = std::max(6, std::min(cx / 3, 14));
    const Rect rc{cx - s - 1, 1, cx - 1, 1 + s};
    if (HasWarningMark(info.iStyle)) {
        const Point tri[] = {{rc.left + s / 2, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}};
        p.polygon(tri, CLR_WARNING, CLR_TEXT);
    }
    const bool bFurther = HasFurtherMark(info.iStyle) && (info.aErrMark[0] != 0 || info.aErrMark[1] != 0);
    if (HasErrorMark(info.iStyle) || bFurther) {
        p.ellipse(rc, CLR_ERROR, CLR_ERROR);
        p.line(Point{rc.left + 3, rc.top + 3}, Point{rc.right - 4, rc.bottom - 4}, CLR_WHITE, 2);
        p.line(Point{rc.right - 4, rc.top + 3}, Point{rc.left + 3, rc.bottom - 4}, CLR_WHITE, 2);
    }
}

void DrawIsometric(ui::Painter& p, const INKMETERINFO& info, const Rect& rc, int iLevel, ColorRef ink) {
    const ISOTANK t = ComputeIsometricTank(rc, iLevel);
    p.polygon(t.aTop, CLR_GLASS, CLR_FRAME);
    p.polygon(t.aSide, Shade(CLR_GLASS, info.aPalette[40]), CLR_FRAME);
    p.polygon(t.aFront, CLR_GLASS, CLR_FRAME);
    if (iLevel > 0) {
        // Shaded faces: vertical strips of the ink darkened by the grey palette, light to dark.
        const int x0 = t.aInkFront[0].x, x1 = t.aInkFront[1].x;
        constexpr int STRIPS = 8;
        for (int i = 0; i < STRIPS; ++i) {
            const int l = x0 + (x1 - x0) * i / STRIPS, r = x0 + (x1 - x0) * (i + 1) / STRIPS;
            p.fill_rect(Rect{l, t.aInkFront[0].y, r, t.aInkFront[2].y}, Shade(ink, info.aPalette[INKMETER_PALETTE - 1 - i * 3]));
        }
        p.polygon(t.aInkSide, Shade(ink, info.aPalette[24]), ui::CLR_NONE);
        p.polygon(t.aInkTop, Shade(ink, info.aPalette[INKMETER_PALETTE - 1]), CLR_FRAME);
    }
    // The glass highlight, slanted at the front angle, over the empty part.
    const double w = (t.aFront[1].x - t.aFront[0].x) * ISO_FACE_FACTOR;
    const double h = std::max(0, t.aInkFront[0].y - t.aFront[0].y);
    const double run = h / std::tan(ISO_FRONT_ANGLE * std::numbers::pi / 180.0);
    const double hx = t.aFront[0].x + w;
    if (h > 2) {
        const Point glint[] = {At(hx, t.aFront[0].y + 1), At(hx + w / 2, t.aFront[0].y + 1), At(hx + w / 2 - run / 4, t.aFront[0].y + h / 4),
                               At(hx - run / 4, t.aFront[0].y + h / 4)};
        p.polygon(glint, CLR_WHITE, ui::CLR_NONE);
    }
    p.polygon(t.aFront, ui::CLR_NONE, CLR_FRAME);
}

// The columns of a multi-ink cartridge: its slots from `iFirst` on.
void DrawColumns(ui::Painter& p, const Rect& rc, const INKMETERINFO& info, int iFirst, int nColumns) {
    for (int i = 0; i < nColumns; ++i) {
        const Rect col{rc.left + rc.width() * i / nColumns, rc.top, rc.left + rc.width() * (i + 1) / nColumns, rc.bottom};
        DrawBar(p, col, info.SlotLevel(iFirst + i), 100, InkColour(kNumberColours, iFirst + i));
    }
}

void DrawPercent(ui::Painter& p, const Rect& band, int iLevel, bool bFramed) {
    if (band.height() <= 0) return;
    const std::string text = platform::format("%d%%", iLevel);
    if (bFramed) p.fill_rect(band, CLR_BUTTONFACE);
    const int points = FitTextPoints(text, TEXT_FACE, band.width(), band.height());
    p.text(band, text, ui::Font{TEXT_FACE, points}, CLR_TEXT, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
}

// A meter's user data: its state block and the state it last drew. The status window sends each
// meter its commands again with every status, and a sequence such as level then warning passes
// through other states on its way back to the one on screen; so a command only queues a check,
// and the check, once the whole sequence is in, draws the meter again if its state differs.
struct MeterWindow {
    INKMETERINFO info;
    std::optional<INKMETERINFO> drawn;
    bool bCheckQueued = false;
};

// Private message of the meter to itself: compare the state with the one drawn.
constexpr ui::Uint WM_INKMETER_CHECK = ui::WM_APP;

void Redraw(ui::Hwnd hWnd, const INKMETERINFO& info) { ui::invalidate_window(info.bOwnArea ? hWnd : ui::get_parent(hWnd)); }

ui::LResult InkMeterProc(ui::Hwnd hWnd, ui::Uint uMsg, ui::WParam wParam, ui::LParam lParam) {
    auto* pMeter = reinterpret_cast<MeterWindow*>(ui::user_data(hWnd));
    switch (uMsg) {
    case ui::WM_CREATE: {
        auto* pNew = new MeterWindow();
        InitInkMeterPalette(pNew->info);
        ui::set_user_data(hWnd, reinterpret_cast<std::uintptr_t>(pNew));
        return 0;
    }
    case ui::WM_DESTROY:
        ui::set_user_data(hWnd, 0);
        delete pMeter;
        return 0;
    default:
        break;
    }
    if (pMeter == nullptr) return 0;
    INKMETERINFO* pInfo = &pMeter->info;
    switch (uMsg) {
    case ui::WM_ENABLE:
        SetInkMeterEnabled(*pInfo, wParam != 0);
        ui::invalidate_window(hWnd);
        return 0;
    case ui::WM_PAINT: {
        const auto rc = ui::get_window_rect(hWnd);
        if (rc) {
            pInfo->rcClient = Rect{0, 0, rc->width(), rc->height()};
            PaintInkMeter(*pInfo, *reinterpret_cast<ui::Painter*>(wParam), rc->width(), rc->height());
            pMeter->drawn = *pInfo;
        }
        return 0;
    }
    case ui::WM_LBUTTONDOWN:
        if (pInfo->iClickCommand != -1) {
            ui::send_message(ui::get_parent(hWnd), ui::WM_COMMAND, ui::make_wparam(static_cast<std::uint16_t>(pInfo->iClickCommand), 0),
                             static_cast<ui::LParam>(hWnd));
        }
        return 0;
    case ui::WM_USER: {
        const int iCommand = wParam <= static_cast<ui::WParam>(INKMETER_LAST_STYLE) ? static_cast<int>(wParam) : -1;
        if (!ApplyInkMeterCommand(*pInfo, iCommand, reinterpret_cast<const int*>(lParam))) return 0;
        // The repaint command always draws; without a queued check the meter draws at once.
        if (iCommand == IMC_ONE_REPAINT) {
            Redraw(hWnd, *pInfo);
        } else if (!pMeter->bCheckQueued) {
            pMeter->bCheckQueued = ui::post_message(hWnd, WM_INKMETER_CHECK, 0, 0);
            if (!pMeter->bCheckQueued) Redraw(hWnd, *pInfo);
        }
        return 1;
    }
    case WM_INKMETER_CHECK:
        pMeter->bCheckQueued = false;
        if (pMeter->drawn != *pInfo) Redraw(hWnd, *pInfo);
        return 0;
    default:
        return 0;
    }
}

}  // namespace

ISOTANK ComputeIsometricTank(const Rect& rc, int iLevel) {
    const double depth = rc.width() / ISO_DEPTH_FACTOR;
    const double dx = depth * std::cos(ISO_DEPTH_ANGLE * std::numbers::pi / 180.0);
    const double dy = depth * std::sin(ISO_DEPTH_ANGLE * std::numbers::pi / 180.0);
    const double x0 = rc.left, x1 = rc.right - 1 - dx;
    const double yTop = rc.top + dy, yBot = rc.bottom - 1;
    const double yInk = yBot - (yBot - yTop) * std::clamp(iLevel, 0, 100) * 0.01;
    const auto face = [&](Point* out, double ya, double yb) {
        out[0] = At(x0, ya);
        out[1] = At(x1, ya);
        out[2] = At(x1, yb);
        out[3] = At(x0, yb);
    };
    const auto side = [&](Point* out, double ya, double yb) {
        out[0] = At(x1, ya);
        out[1] = At(x1 + dx, ya - dy);
        out[2] = At(x1 + dx, yb - dy);
        out[3] = At(x1, yb);
    };
    const auto top = [&](Point* out, double y) {
        out[0] = At(x0, y);
        out[1] = At(x0 + dx, y - dy);
        out[2] = At(x1 + dx, y - dy);
        out[3] = At(x1, y);
    };
    ISOTANK t;
    face(t.aFront, yTop, yBot);
    side(t.aSide, yTop, yBot);
    top(t.aTop, yTop);
    face(t.aInkFront, yInk, yBot);
    side(t.aInkSide, yInk, yBot);
    top(t.aInkTop, yInk);
    return t;
}

int FitTextPoints(std::string_view text, std::string_view face, int cx, int cy) {
    int points = TEXT_START_POINTS;
    for (; points > 1; --points) {
        const Point size = ui::text_extent(text, ui::Font{std::string(face), points});
        if (size.x <= cx && size.y <= cy) break;
    }
    return points;
}

void PaintInkMeter(const INKMETERINFO& info, ui::Painter& painter, int cx, int cy) {
    ui::OffscreenBitmap bitmap(cx, cy, info.crTransparent);
    ui::Painter& p = bitmap.painter();
    const InkStyleKind eKind = GetInkStyleKind(info.iStyle, info.nInkCount);
    const int iLevel = GetDisplayedLevel(info);
    const int iBand = eKind == INKKIND_NONE ? 0 : std::clamp(cy / 5, 8, 16);
    const Rect rcBody{0, 0, cx, cy - iBand};
    const Rect rcBand{0, cy - iBand, cx, cy};
    const ColorRef ink = info.bEnable ? MeterColour(info) : CLR_DISABLED;
    switch (eKind) {
    case INKKIND_ONE:
    case INKKIND_SINGLE:
        DrawBar(p, rcBody, iLevel, 100, ink);
        break;
    case INKKIND_TANK: {
        const int iScale = info.iFullScale > 0 ? info.iFullScale : 100;
        DrawBar(p, rcBody, iLevel, iScale, ink);
        DrawReserveLine(p, rcBody, info.iWarnMark, iScale);
        break;
    }
    case INKKIND_PAIR:
        DrawColumns(p, rcBody, info, std::max(info.iCurrent, 1), std::clamp(info.nInkCount, 2, 3));
        break;
    case INKKIND_SET:
    case INKKIND_GROUP:
        DrawColumns(p, rcBody, info, 1, std::clamp(info.nInkCount, 1, INKMETER_SLOTS));
        break;
    case INKKIND_ISOMETRIC:
        DrawIsometric(p, info, rcBody, iLevel, ink);
        break;
    case INKKIND_NONE:
        break;
    }
    if (eKind != INKKIND_NONE) DrawMarks(p, info, cx);
    painter.image(Rect{0, 0, cx, cy}, bitmap.finish(info.bOpaque ? ui::CLR_NONE : info.crTransparent));
    // Smoothed text edges would blend with the transparent colour and leave a fringe, so the
    // text goes onto the result.
    if (eKind != INKKIND_NONE && info.bEnable) DrawPercent(painter, rcBand, iLevel, eKind != INKKIND_ISOMETRIC);
}

const INKMETERINFO* GetInkMeterInfo(ui::Hwnd hWnd) {
    if (!platform::equals_nocase(ui::get_class_name(hWnd), INKMETER_CLASS)) return nullptr;
    const auto* pMeter = reinterpret_cast<const MeterWindow*>(ui::user_data(hWnd));
    return pMeter ? &pMeter->info : nullptr;
}

bool RegisterInkMeterClasses() {
    if (!ui::register_window_class(INKMETER_CLASS, &InkMeterProc)) return false;
    if (!ui::register_window_class(TRACKBAR_CLASS, &TrackBarProc)) {
        ui::unregister_window_class(INKMETER_CLASS);
        return false;
    }
    return true;
}

void UnregisterInkMeterClasses() {
    ui::unregister_window_class(INKMETER_CLASS);
    ui::unregister_window_class(TRACKBAR_CLASS);
}

}  // namespace vqr

/*
 * Draws a gauge whose filled pie sector, needle and optional rim dot show a level of 0..100, laid
 * on an ellipse near the bottom of the window. Create hides a placeholder control, makes a child
 * window over its rectangle and stores the object pointer as the window's user data. WindowProc
 * reads that pointer back and paints with the painter passed in wParam. The setters only store a
 * value and invalidate, so what they change shows on the next WM_PAINT. The object must stay alive
 * while its window exists.
 */
#include "status_window/ink_meter/sector_graph.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

constexpr double NEEDLE_LENGTH = 0.85;
constexpr int NEEDLE_PEN = 4;
constexpr int HUB_RADIUS = 7;
constexpr int MARKER_RADIUS = 4;
constexpr int MARKER_INSET = 5;
constexpr int HATCH_STEP = 6;
constexpr ui::ColorRef CLR_BACKGROUND = 0xFFFFFF;
constexpr ui::ColorRef CLR_OUTLINE = 0x404040;
constexpr ui::ColorRef CLR_NEEDLE = 0x202020;
constexpr ui::ColorRef CLR_HATCH = 0x666666;

// A point at `degrees` (screen y down) on the ellipse of the gauge, scaled by `scale`.
ui::Point OnRim(const SECTORGEOMETRY& g, double degrees, double scale) {
    // Screen y grows downward, so negative angles land above the centre: -180 is the left end of
    // the ellipse, -90 its top, 0 its right end and 90 its bottom.
    const double a = degrees * std::numbers::pi / 180.0;
    return ui::Point{g.ptCentre.x + static_cast<int>(std::lround(g.iRadiusX * scale * std::cos(a))),
                     g.ptCentre.y + static_cast<int>(std::lround(g.iRadiusY * scale * std::sin(a)))};
}

}  // namespace

SECTORGEOMETRY GetSectorGeometry(int cx, int cy) {
    // Example: a 200 x 160 client area gives centre (100, 140) and radii 70 and 128, so the
    // ellipse's top is at y 12 and most of its lower half lies below the window.
    return SECTORGEOMETRY{ui::Point{cx / 2, cy * 7 / 8}, cx * 35 / 100, cy * 80 / 100};
}

double GetLevelAngle(int iLevel) {
    if (iLevel <= 0) return -180.0;
    // The formula would give -176.4 for level 1; level 1 is mapped to -175.5 instead.
    if (iLevel == 1) return -175.5;
    if (iLevel >= 100) return 180.0;
    // Example: level 25 gives -90 (top) and level 50 gives 0 (right end).
    return iLevel * 3.6 - 180.0;
}

CSectorGraph::~CSectorGraph() {
    // WindowProc sets m_hWnd to 0 on WM_DESTROY, so a window that is already gone is not destroyed
    // a second time.
    if (m_hWnd != 0 && ui::is_window(m_hWnd)) ui::destroy_window(m_hWnd);
}

bool CSectorGraph::Create(ui::Hwnd hDialog, int iPlaceholderId, const platform::res::ResourceModule* pModule) {
    static std::once_flag once;
    // The static once_flag limits registration to the first Create in the program.
    std::call_once(once, [] { ui::register_window_class(REMAININK_CLASS, &CSectorGraph::WindowProc); });
    const ui::Hwnd hPlaceholder = ui::get_dlg_item(hDialog, iPlaceholderId);
    const auto rc = ui::get_window_rect(hPlaceholder);
    // When the placeholder's rectangle cannot be read, nothing is hidden or stored.
    if (!rc) return false;
    ui::show_window(hPlaceholder, ui::SW_HIDE);
    m_pModule = pModule;
    ui::WindowParams params;
    params.className = REMAININK_CLASS;
    params.caption = SECTORGRAPH_TITLE;
    params.parent = hDialog;
    params.child = true;
    params.rect = *rc;
    params.visible = true;
    m_hWnd = ui::create_window(params);
    if (m_hWnd == 0) return false;
    // Messages sent while the window is being created find no user data, and WindowProc ignores
    // them.
    ui::set_user_data(m_hWnd, reinterpret_cast<std::uintptr_t>(this));
    return true;
}

void CSectorGraph::Refresh() const {
    if (m_hWnd) ui::invalidate_window(m_hWnd);
}

void CSectorGraph::SetLevel(int iLevel) {
    // Clamping keeps the needle's angle within -180..180.
    m_iLevel = std::clamp(iLevel, 0, 100);
    Refresh();
}

void CSectorGraph::SetWarningLevel(int iLevel) {
    m_iWarningLevel = iLevel;
    Refresh();
}

void CSectorGraph::SetState(State eState) {
    m_eState = eState;
    Refresh();
}

void CSectorGraph::SetMarker(bool bEnable, int iLevel) {
    m_bMarker = bEnable;
    m_iMarkerLevel = std::clamp(iLevel, 0, 100);
    Refresh();
}

ui::ColorRef CSectorGraph::GetSectorColour() const {
    // Unknown and error states draw a full grey ellipse.
    if (m_eState != STATE_LEVEL) return SECTOR_GREY;
    // The comparison is inclusive: with a warning level of 20, level 20 is already drawn in the
    // warning colour.
    return m_iLevel <= m_iWarningLevel ? SECTOR_WARNING : SECTOR_NORMAL;
}

void CSectorGraph::Paint(ui::Painter& p, int cx, int cy) const {
    const SECTORGEOMETRY g = GetSectorGeometry(cx, cy);
    const ui::Rect ellipse{g.ptCentre.x - g.iRadiusX, g.ptCentre.y - g.iRadiusY, g.ptCentre.x + g.iRadiusX, g.ptCentre.y + g.iRadiusY};
    p.fill_rect(ui::Rect{0, 0, cx, cy}, CLR_BACKGROUND);
    p.ellipse(ellipse, CLR_BACKGROUND, CLR_OUTLINE);
    // In non-level states the sector is drawn full.
    const int iLevel = m_eState == STATE_LEVEL ? m_iLevel : 100;
    // Qt counts angles counter-clockwise with y up; the level angle runs clockwise on screen.
    const double span = GetLevelAngle(iLevel) + 180.0;
    // Example: level 25 gives a span of 90, which sweeps from the left end up to the top; level 0
    // gives a span of 0 and draws no pie.
    if (span > 0) p.pie(ellipse, 180.0, -span, GetSectorColour(), CLR_OUTLINE);
    if (m_eState == STATE_ERROR) {
        p.set_clip(ellipse);
        // Each hatch line rises to the right across the ellipse's full height. Starting one height
        // to the left of the ellipse lets the diagonal lines also cover its lower-left part; the
        // clip keeps them inside the ellipse.
        for (int x = ellipse.left - ellipse.height(); x < ellipse.right; x += HATCH_STEP) {
            p.line(ui::Point{x, ellipse.bottom}, ui::Point{x + ellipse.height(), ellipse.top}, CLR_HATCH, 1);
        }
        p.reset_clip();
    }
    if (m_eState != STATE_LEVEL) {
        const int id = m_eState == STATE_UNKNOWN ? SECTORGRAPH_ICON_UNKNOWN : SECTORGRAPH_ICON_ERROR;
        // With no module, no such icon or an undecodable image, no icon is drawn, and the needle
        // is still skipped.
        const auto bytes = m_pModule ? m_pModule->data(platform::res::ResourceType::Icon, id) : std::nullopt;
        if (const auto icon = bytes ? ui::Image::decode(*bytes) : std::nullopt) {
            const int x = (cx - icon->width()) / 2;
            // The icon is centred, then raised by a tenth of the height.
            const int y = cy / 2 - icon->height() / 2 - cy / 10;
            p.image(ui::Rect{x, y, x + icon->width(), y + icon->height()}, *icon);
        }
        return;
    }
    p.line(g.ptCentre, OnRim(g, GetLevelAngle(m_iLevel), NEEDLE_LENGTH), CLR_NEEDLE, NEEDLE_PEN);
    p.ellipse(ui::Rect{g.ptCentre.x - HUB_RADIUS, g.ptCentre.y - HUB_RADIUS, g.ptCentre.x + HUB_RADIUS, g.ptCentre.y + HUB_RADIUS}, CLR_NEEDLE, CLR_NEEDLE);
    if (!m_bMarker) return;
    const ui::Point dot = OnRim(g, GetLevelAngle(m_iMarkerLevel), 1.0);
    // A dot closer than MARKER_INSET to an edge is dropped. Example: at 200 x 160, level 75 maps
    // to angle 90, which puts the dot at y 268, so it is not drawn.
    if (dot.x < MARKER_INSET || dot.y < MARKER_INSET || dot.x > cx - MARKER_INSET || dot.y > cy - MARKER_INSET) return;
    p.ellipse(ui::Rect{dot.x - MARKER_RADIUS, dot.y - MARKER_RADIUS, dot.x + MARKER_RADIUS, dot.y + MARKER_RADIUS}, SECTOR_MARKER, SECTOR_MARKER);
}

ui::LResult CSectorGraph::WindowProc(ui::Hwnd hWnd, ui::Uint uMsg, ui::WParam wParam, ui::LParam) {
    // The user data is the pointer Create stored.
    auto* pThis = reinterpret_cast<CSectorGraph*>(ui::user_data(hWnd));
    if (pThis == nullptr) return 0;
    if (uMsg == ui::WM_PAINT) {
        const auto rc = ui::get_window_rect(hWnd);
        if (rc) pThis->Paint(*reinterpret_cast<ui::Painter*>(wParam), rc->width(), rc->height());
    }
    // Clearing m_hWnd stops Refresh and the destructor from using the dead window.
    if (uMsg == ui::WM_DESTROY) pThis->m_hWnd = 0;
    return 0;
}

}  // namespace vqr

/*
 * Treats a fixed list of dialog controls as one band. Initialize records each control's handle and
 * template rectangle. Refresh then applies the current layout, position, visibility and enabled
 * state to every recorded control. Enable, Show, SetLayout and MoveTo only store their value and
 * call Refresh. Derived panels narrow the choice through IsItemPlaced, IsItemVisible and
 * IsItemEnabled. Until MoveTo is called, the controls stay where the template put them.
 */
#include "status_window/views/view_panel.h"

#include <algorithm>
#include <climits>

#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;

// Goes through the virtual Release, so a derived panel's own Release runs.
void CViewPanel::Destroy() { Release(); }

bool CViewPanel::Initialize(ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES&) {
    m_hWnd = hWnd;
    m_pModule = pModule;
    m_aPlaced.clear();
    for (const PANELITEM& item : m_aItems) {
        const ui::Hwnd hCtrl = ui::get_dlg_item(hWnd, item.iCtrlId);
        const auto rc = ui::get_window_rect(hCtrl);
        // Stops at the first missing control, and the controls found before it stay in the list.
        if (hCtrl == 0 || !rc) return false;
        m_aPlaced.push_back(PLACED{item.iCtrlId, hCtrl, *rc});
    }
    return true;
}

void CViewPanel::Release() {
    m_aPlaced.clear();
    m_hWnd = 0;
}

void CViewPanel::Enable(bool bEnable) {
    m_bEnabled = bEnable;
    Refresh();
}

void CViewPanel::Show(bool bShow) {
    m_bVisible = bShow;
    Refresh();
}

void CViewPanel::SetLayout(int iLayout) {
    m_iLayout = iLayout;
    Refresh();
}

bool CViewPanel::IsItemPlaced(int iCtrlId) const {
    for (const PANELITEM& item : m_aItems) {
        // Layout n tests bit n. In layout 2, LAYOUT_ALL (0x1E) passes through bit 0x04.
        if (item.iCtrlId == iCtrlId) return (item.uLayouts & (1u << m_iLayout)) != 0;
    }
    return false;
}

int CViewPanel::OriginTop() const {
    // Stays INT_MAX when no control is placed, which GetSize turns into a zero size.
    int iTop = INT_MAX;
    for (const PLACED& p : m_aPlaced) {
        if (IsItemPlaced(p.iCtrlId)) iTop = std::min(iTop, p.rcOrigin.top);
    }
    return iTop;
}

ui::Point CViewPanel::GetSize() const {
    const int iTop = OriginTop();
    if (iTop == INT_MAX) return {};
    int iBottom = iTop;
    int iRight = 0;
    for (const PLACED& p : m_aPlaced) {
        if (!IsItemPlaced(p.iCtrlId)) continue;
        iBottom = std::max(iBottom, p.rcOrigin.bottom);
        iRight = std::max(iRight, p.rcOrigin.right);
    }
    // The width is the rightmost placed edge, not a span. For the height, tops from 100 and
    // bottoms up to 140 give 40 + 8 = 48.
    return ui::Point{iRight, iBottom - iTop + 2 * PANEL_MARGIN};
}

void CViewPanel::MoveTo(int x, int y) {
    m_ptAt = ui::Point{x, y};
    Refresh();
}

void CViewPanel::Refresh() {
    const int iTop = OriginTop();
    for (const PLACED& p : m_aPlaced) {
        const bool bPlaced = IsItemPlaced(p.iCtrlId);
        // Controls move only after MoveTo. The topmost placed control lands PANEL_MARGIN below y,
        // and every control shifts right by x.
        if (bPlaced && m_ptAt.y >= 0) {
            ui::Rect rc = p.rcOrigin;
            const int dy = m_ptAt.y + PANEL_MARGIN - iTop;
            rc = ui::Rect{rc.left + m_ptAt.x, rc.top + dy, rc.right + m_ptAt.x, rc.bottom + dy};
            ui::move_window(p.hCtrl, rc);
            const auto rcStandIn = p.hStandIn ? ui::get_window_rect(p.hStandIn) : std::nullopt;
            if (rcStandIn) ui::move_window(p.hStandIn, ui::Rect{rc.left, rc.top, rc.left + rcStandIn->width(), rc.top + rcStandIn->height()});
        }
        const bool bShow = m_bVisible && bPlaced && IsItemVisible(p.iCtrlId);
        ui::show_window(p.hStandIn ? p.hStandIn : p.hCtrl, bShow ? ui::SW_SHOWNA : ui::SW_HIDE);
        ui::enable_window(p.hCtrl, m_bEnabled && IsItemEnabled(p.iCtrlId));
    }
}

ui::Hwnd CViewPanel::Item(int iCtrlId) const {
    for (const PLACED& p : m_aPlaced) {
        if (p.iCtrlId == iCtrlId) return p.hCtrl;
    }
    return 0;
}

void CViewPanel::AttachWindow(int iPlaceholderId, ui::Hwnd hWnd) {
    for (PLACED& p : m_aPlaced) {
        if (p.iCtrlId != iPlaceholderId) continue;
        p.hStandIn = hWnd;
        ui::show_window(p.hCtrl, ui::SW_HIDE);
    }
}

std::string CViewPanel::String(int id) const { return platform::res::module_string(m_pModule, id); }

}  // namespace vqr

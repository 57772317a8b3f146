/*
 * Shows one tip string at a time under the progress forms, with a button that hides or shows the
 * tips. Initialize counts the module's tip strings and shows the first one. ChangeNextTip steps
 * through the tips in a circle, and SwitchTips flips the display and stores the choice. Hiding the
 * tips takes the tip text out of the layout, so the panel shrinks to the button.
 */
#include "status_window/views/tip_view.h"

#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;

namespace {
constexpr PANELITEM kItems[] = {{IDC_TIP_TEXT, LAYOUT_ALL}, {IDC_TIP_BTN, LAYOUT_ALL}};
// The most tips a module may carry.
constexpr int kMaxTips = 100;
}  // namespace

CTipView::CTipView() : CViewPanel(kItems) {}

bool CTipView::Initialize(ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) {
    if (!CViewPanel::Initialize(hWnd, pModule, names)) return false;
    m_strMonitorKey = names.strMonitorKey;
    // The count runs over consecutive non-empty strings from IDS_TIP_FIRST, up to kMaxTips. The
    // first empty string ends it, so any tips after a gap are never shown.
    m_nTips = 0;
    while (m_nTips < kMaxTips && !String(IDS_TIP_FIRST + m_nTips).empty()) ++m_nTips;
    m_iNowIndex = -1;
    ChangeNextTip();
    SetDisplayTips(m_bDisplayTips);
    return true;
}

bool CTipView::IsItemPlaced(int iCtrlId) const {
    return CViewPanel::IsItemPlaced(iCtrlId) && (iCtrlId != IDC_TIP_TEXT || m_bDisplayTips);
}

void CTipView::SetDisplayTips(bool bDisplay) {
    m_bDisplayTips = bDisplay;
    // The button names the opposite action: while tips are shown it offers to hide them.
    ui::set_window_text(Item(IDC_TIP_BTN), String(bDisplay ? IDS_TIPS_HIDE : IDS_TIPS_SHOW));
    Refresh();
}

void CTipView::SwitchTips() {
    SetDisplayTips(!m_bDisplayTips);
    // The choice is stored only when the printer has a per-user key; otherwise it lasts only for
    // this panel.
    if (!m_strMonitorKey.empty()) RegistryKey(HKEY_CURRENT_USER, m_strMonitorKey, true).writeDword("DisplayTips", m_bDisplayTips ? 1 : 0);
}

void CTipView::ChangeNextTip() {
    TraceScope scope("CTipView::ChangeNextTip");
    // From -1, and after the last tip, the index goes to 0. With 3 tips it runs 0, 1, 2, 0. With
    // no tips it stays 0 and ShowTip writes an empty text.
    m_iNowIndex = (m_iNowIndex < 0 || m_iNowIndex + 1 >= m_nTips) ? 0 : m_iNowIndex + 1;
    TraceWrite(scope, "m_iNowIndex = %d\n", m_iNowIndex);
    ShowTip();
}

void CTipView::ShowTip() { ui::set_window_text(Item(IDC_TIP_TEXT), m_nTips > 0 ? String(IDS_TIP_FIRST + m_iNowIndex) : std::string()); }

}  // namespace vqr

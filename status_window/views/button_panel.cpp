/*
 * Implements the button panel on top of CViewPanel, with three items that are each available in
 * layouts 1 and 2. The main and sub-buttons are visible when they have a label, and enabled when
 * they have a label and m_bButtons is set. Refresh reapplies both after SetButtons or
 * EnableButtons. The ink order button is always visible and enabled as far as this class decides,
 * and DrawItem paints it through DrawInkOrderButton.
 */
#include "status_window/views/button_panel.h"

#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

constexpr PANELITEM kItems[] = {
    {IDC_INKORDER_BTN, Layouts({1, 2})},
    {IDC_SUB_BTN, Layouts({1, 2})},
    {IDC_MAIN_BTN, Layouts({1, 2})},
};

constexpr ui::ColorRef CLR_INKORDER_TEXT = ui::rgb(0x20, 0x20, 0x20);
constexpr ui::ColorRef CLR_INKORDER_FRAME = ui::rgb(0x99, 0x66, 0x00);
constexpr ui::ColorRef CLR_INKORDER_GREY = ui::rgb(0xA0, 0xA0, 0xA0);

bool IsLabelledButton(int iCtrlId) { return iCtrlId == IDC_MAIN_BTN || iCtrlId == IDC_SUB_BTN; }

}  // namespace

CButtonPanel::CButtonPanel() : CViewPanel(kItems) {}

// Any ID other than IDC_MAIN_BTN reads m_strSub; the panel only asks this for the two labelled
// buttons.
bool CButtonPanel::HasLabel(int iCtrlId) const { return !(iCtrlId == IDC_MAIN_BTN ? m_strMain : m_strSub).empty(); }

bool CButtonPanel::IsItemVisible(int iCtrlId) const { return !IsLabelledButton(iCtrlId) || HasLabel(iCtrlId); }

bool CButtonPanel::IsItemEnabled(int iCtrlId) const { return !IsLabelledButton(iCtrlId) || (m_bButtons && HasLabel(iCtrlId)); }

void CButtonPanel::SetButtons(int iMainButton, int iSubButton) {
    // A type of 0 means no button. A nonzero type whose string is empty also leaves the button
    // hidden and disabled.
    m_strMain = iMainButton ? String(iMainButton) : std::string();
    m_strSub = iSubButton ? String(iSubButton) : std::string();
    ui::set_window_text(Item(IDC_MAIN_BTN), m_strMain);
    ui::set_window_text(Item(IDC_SUB_BTN), m_strSub);
    // A button given a new meaning can be pressed again: this is what brings the buttons back
    // after an action in a window that follows no job.
    m_bButtons = true;
    Refresh();
}

void CButtonPanel::EnableButtons(bool bEnable) {
    m_bButtons = bEnable;
    Refresh();
}

void CButtonPanel::TakeFocus() {
    if (!IsEnabled() || !IsVisible()) return;
    // Layout 1 focuses the sub-button and layout 2 the main button; other layouts give ID 0. Focus
    // is set only when the handle is nonzero and the control is visible.
    const int iCtrlId = GetLayout() == 1 ? IDC_SUB_BTN : GetLayout() == 2 ? IDC_MAIN_BTN : 0;
    const ui::Hwnd hCtrl = Item(iCtrlId);
    if (hCtrl && ui::is_window_visible(hCtrl)) ui::set_focus(hCtrl);
}

void DrawInkOrderButton(const ui::DrawItem& item, std::string_view strCaption) {
    if (item.painter == nullptr) return;
    const bool bGrey = (item.itemState & (ui::ODS_DISABLED | ui::ODS_GRAYED)) != 0;
    ui::Rect rc = item.rcItem;
    item.painter->fill_rect(rc, bGrey ? CLR_INKORDER_GREY : static_cast<ui::ColorRef>(CLR_INKORDER_HIGHLIGHT));
    item.painter->frame_rect(rc, CLR_INKORDER_FRAME);
    // When pressed, only the caption shifts one pixel right and down, because the fill and frame
    // were drawn before the shift.
    if (item.itemState & ui::ODS_SELECTED) rc = ui::Rect{rc.left + 1, rc.top + 1, rc.right + 1, rc.bottom + 1};
    ui::Font font = ui::default_gui_font();
    font.weight = 700;
    item.painter->text(rc, strCaption, font, CLR_INKORDER_TEXT, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
}

bool CButtonPanel::DrawItem(const ui::DrawItem& item) {
    // Every other item returns false, so the caller can offer it to the other panels.
    if (item.ctlType != ui::ODT_BUTTON || item.ctlId != IDC_INKORDER_BTN || item.painter == nullptr) return false;
    DrawInkOrderButton(item, String(IDS_INKORDER));
    return true;
}

}  // namespace vqr

/*
 * CDialogView arranges six panels into the status window's four forms. g_FormPanelTable gives, for
 * each dialog type 1 to 4, each panel's layout (0 keeps the current one), visibility and enabling.
 * ChangeDialogType applies a row, updates the caption, the system menu, the minimise box and the
 * button focus, then stacks the visible panels and resizes the window. SetViewStatus passes each
 * status to every panel, resizes when a visible panel's height changed, and relabels the buttons
 * when the status asks for different ones. m_iMainButton also decides whether the system menu's
 * Close is enabled.
 */
#include "status_window/views/dialog_view.h"

#include <algorithm>

#include "foundation/config/registry_key.h"
#include "foundation/trace/trace_log.h"
#include "platform/core/format.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;

// Panels in order: status, progress, support, ink tank, buttons, tips.
const FORMPANELROW g_FormPanelTable[4][VIEW_PANELS] = {
    // pop-up
    {{1, true, true}, {0, false, false}, {0, true, true}, {1, true, true}, {1, true, true}, {0, false, false}},
    // detail
    {{2, true, true}, {0, false, false}, {0, true, true}, {2, true, true}, {2, true, true}, {0, false, false}},
    // progress
    {{1, false, false}, {0, true, true}, {0, true, true}, {1, true, true}, {3, false, false}, {0, true, true}},
    // hidden progress
    {{1, false, false}, {0, true, false}, {0, true, false}, {4, true, false}, {4, false, false}, {0, true, false}},
};

namespace {

// Indexed by iDialogType - 1, like the table's rows, so it must keep the same order of types.
const char* const kDialogTypeTrace[] = {
    "Dialog type : VQR_DLGTYPE_POPUP\n",
    "Dialog type : VQR_DLGTYPE_DETAIL\n",
    "Dialog type : VQR_DLGTYPE_PROGRESS\n",
    "Dialog type : VQR_DLGTYPE_HIDEPROGRESS\n",
};

bool IsButtonForm(int iDialogType) { return iDialogType == VQR_DLGTYPE_POPUP || iDialogType == VQR_DLGTYPE_DETAIL; }

}  // namespace

CDialogView::CDialogView() = default;

CDialogView::~CDialogView() { Destroy(); }

// This order matches the table's columns. It is also the top-to-bottom stacking order in
// ChangeDialogSize and the order in which DrawItem offers items.
std::array<CViewPanel*, VIEW_PANELS> CDialogView::Panels() {
    return {&m_StatusPanel, &m_ProgressPanel, &m_SupportView, &m_InkTankView, &m_ButtonPanel, &m_TipView};
}

bool CDialogView::Initialize(ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) {
    TraceScope scope("CDialogView::Initialize");
    m_hWnd = hWnd;
    m_pModule = pModule;
    m_Names = names;
    for (CViewPanel* pPanel : Panels()) {
        // One failing panel destroys every panel, both those already initialised and those not yet
        // reached.
        if (!pPanel->Initialize(hWnd, pModule, names)) {
            TraceWrite(scope, "error : panel initialize\n");
            Destroy();
            return false;
        }
    }
    const RegistryKey key(HKEY_CURRENT_USER, names.strMonitorKey);
    // An absent DisplayTips counts as on; any stored value other than 1 turns the tips off.
    m_TipView.SetDisplayTips(key.readDword("DisplayTips", 1) == 1);
    const auto rc = ui::get_window_rect(hWnd);
    m_iWidth = rc ? rc->width() : 0;
    m_iHeight = rc ? rc->height() : 0;
    // Type 0 means no form yet, so ShowView hides everything until ChangeDialogType picks one.
    m_iDialogType = 0;
    m_bShown = false;
    SetButtons(IDS_CLOSE, 0);
    return true;
}

void CDialogView::Destroy() {
    for (CViewPanel* pPanel : Panels()) pPanel->Destroy();
    m_hWnd = 0;
}

// The progress form's caption is "printer - port", or the port alone. Other forms read "<status
// caption> : printer", falling back to the port when there is no printer name.
std::string CDialogView::GetCaption(const VIEWPROGRESS* pProgress) const {
    std::string strCaption;
    if (m_iDialogType == VQR_DLGTYPE_PROGRESS) {
        if (!m_Names.strPrinterName.empty()) strCaption = m_Names.strPrinterName + " - ";
        strCaption += m_Names.strPortName;
    } else {
        strCaption = platform::res::module_string(m_pModule, IDS_STATUS_CAPTION) + " : " +
                     (m_Names.strPrinterName.empty() ? m_Names.strPortName : m_Names.strPrinterName);
    }
    if (pProgress && pProgress->bCurrentJob && m_iDialogType == VQR_DLGTYPE_PROGRESS && ui::is_iconic(m_hWnd)) {
        // A job that reports no total is at 0 %.
        const long long llPercent = pProgress->iTotal > 0 ? static_cast<long long>(pProgress->iDone) * 100 / pProgress->iTotal : 0;
        strCaption = platform::format("(%lld%%) ", llPercent) + strCaption;
    }
    return strCaption;
}

void CDialogView::SetCloseItem() {
    // The progress forms keep Close grey: their window follows a job to its end.
    const bool bEnable = IsButtonForm(m_iDialogType) && m_iMainButton == IDS_CLOSE;
    const ui::Hmenu hMenu = ui::get_system_menu(m_hWnd, false);
    ui::enable_menu_item(hMenu, ui::SC_CLOSE, ui::MF_BYCOMMAND | (bEnable ? ui::MF_ENABLED : ui::MF_GRAYED));
}

void CDialogView::SetButtons(int iMainButton, int iSubButton) {
    m_iMainButton = iMainButton;
    m_iSubButton = iSubButton;
    m_ButtonPanel.SetButtons(iMainButton, iSubButton);
}

int CDialogView::ChangeDialogType(int iDialogType) {
    TraceScope scope("CDialogView::ChangeDialogType");
    const int iPrevious = m_iDialogType;
    // The same type, or one outside POPUP to HIDEPROGRESS, changes nothing. Either way the
    // previous type is returned.
    if (iDialogType == m_iDialogType || iDialogType < VQR_DLGTYPE_POPUP || iDialogType > VQR_DLGTYPE_HIDEPROGRESS) return iPrevious;
    m_iDialogType = iDialogType;
    ui::set_window_text(m_hWnd, GetCaption(nullptr));
    // The detail form never offers Stop, so a stored Stop becomes Close before the buttons are
    // reapplied.
    if (iDialogType == VQR_DLGTYPE_DETAIL && m_iMainButton == IDS_STOP) m_iMainButton = IDS_CLOSE;

    const auto& row = g_FormPanelTable[iDialogType - 1];
    const auto panels = Panels();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // A layout of 0 keeps the panel's current layout, while visibility and enabling are always
        // set.
        if (row[i].iLayout != 0) panels[i]->SetLayout(row[i].iLayout);
        panels[i]->Show(row[i].bShow);
        panels[i]->Enable(row[i].bEnable);
    }
    const ui::Hmenu hMenu = ui::get_system_menu(m_hWnd, false);
    SetCloseItem();
    if (IsButtonForm(iDialogType)) {
        // Reapplying the stored types relabels the panel, and CButtonPanel::SetButtons also
        // re-enables its buttons.
        SetButtons(m_iMainButton, m_iSubButton);
        ui::enable_menu_item(hMenu, ui::SC_MINIMIZE, ui::MF_BYCOMMAND | ui::MF_GRAYED);
        ui::set_minimize_box(m_hWnd, false);
    } else {
        ui::enable_menu_item(hMenu, ui::SC_MINIMIZE, ui::MF_BYCOMMAND | ui::MF_ENABLED);
        ui::set_minimize_box(m_hWnd, true);
    }
    TraceWrite(scope, "%s", kDialogTypeTrace[iDialogType - 1]);
    if (ui::is_iconic(m_hWnd)) ui::show_window(m_hWnd, ui::SW_RESTORE);
    // Leaving the detail form closes the detail window if it still exists, and forgets its handle.
    if (iDialogType != VQR_DLGTYPE_DETAIL && m_hDetailWnd != 0 && ui::is_window(m_hDetailWnd)) {
        ui::send_message(m_hDetailWnd, ui::WM_CLOSE, 0, 0);
        m_hDetailWnd = 0;
    }
    ChangeDialogSize();
    // Before the first ShowForm a type change only rearranges the window and does not show it.
    if (m_bShown) ShowForm();
    // The progress form never takes the button focus.
    if (iDialogType != VQR_DLGTYPE_PROGRESS) m_ButtonPanel.TakeFocus();
    return iPrevious;
}

void CDialogView::ShowForm() {
    m_bShown = true;
    switch (m_iDialogType) {
        case VQR_DLGTYPE_PROGRESS:
            ui::show_window(m_hWnd, ui::SW_SHOWNA);
            ui::raise_window(m_hWnd);
            break;
        case VQR_DLGTYPE_HIDEPROGRESS:
            ui::show_window(m_hWnd, ui::SW_HIDE);
            break;
        default:
            ui::show_window(m_hWnd, ui::SW_SHOW);
            ui::set_foreground_window(m_hWnd);
            break;
    }
}

void CDialogView::ShowView(bool bShow) {
    const auto panels = Panels();
    for (std::size_t i = 0; i < panels.size(); ++i)
        panels[i]->Show(bShow && m_iDialogType != 0 && g_FormPanelTable[m_iDialogType - 1][i].bShow);
}

void CDialogView::ChangeDialogSize() {
    // Positions are in the client area here: the frame and caption lie outside it.
    int y = 0;
    for (CViewPanel* pPanel : Panels()) {
        if (!pPanel->IsVisible()) continue;
        pPanel->MoveTo(0, y);
        // Visible panels are stacked with no gaps. The height is their sum, and the width is left
        // as the window's current one.
        y += pPanel->GetSize().y;
    }
    const auto rc = ui::get_window_rect(m_hWnd);
    if (!rc) return;
    m_iWidth = rc->width();
    m_iHeight = y;
    ui::move_window(m_hWnd, ui::Rect{rc->left, rc->top, rc->left + m_iWidth, rc->top + m_iHeight});
    ui::invalidate_window(m_hWnd);
}

int CDialogView::MainButtonFor(const CPrinterStatus& status) const {
    const int iMain = status.GetMainButton();
    if (m_iDialogType != VQR_DLGTYPE_DETAIL) return iMain;
    // In the detail form Stop and ink Stop/reset become Close, and ink Cancel becomes Close when
    // the status reports a print server.
    if (iMain == IDS_STOP || iMain == IDS_INK_STOPRESET) return IDS_CLOSE;
    if (iMain == IDS_INK_CANCEL && status.GetPrintServer() != 0) return IDS_CLOSE;
    return iMain;
}

void CDialogView::SetViewStatus(const CPrinterStatus* pStatus, const VIEWPROGRESS& progress) {
    TraceScope scope("CDialogView::SetViewStatus");
    // A panel whose content decides its size (the ink tank without inks) may grow or shrink.
    std::array<int, VIEW_PANELS> aHeights{};
    const auto panels = Panels();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        aHeights[i] = panels[i]->GetSize().y;
        panels[i]->SetViewStatus(pStatus, progress);
    }
    bool bResize = false;
    for (std::size_t i = 0; i < panels.size(); ++i) bResize |= panels[i]->IsVisible() && panels[i]->GetSize().y != aHeights[i];
    if (bResize) ChangeDialogSize();
    const bool bMinimised = ui::is_iconic(m_hWnd);
    // A minimised progress window does not relabel its buttons. Because the comparison is against
    // the stored types, the next status after it is restored catches up.
    const bool bButtonsFollow = IsButtonForm(m_iDialogType) || (m_iDialogType == VQR_DLGTYPE_PROGRESS && !bMinimised);
    if (pStatus && bButtonsFollow) {
        const int iMain = MainButtonFor(*pStatus);
        const int iSub = pStatus->GetSubButton();
        if (iMain != m_iMainButton || iSub != m_iSubButton) {
            TraceWrite(scope, "Button Condition Change\n");
            SetButtons(iMain, iSub);
            SetCloseItem();
        }
    }
    // The percentage caption is set only while the progress form is minimised and following a
    // current job.
    if (m_iDialogType == VQR_DLGTYPE_PROGRESS && bMinimised && progress.bCurrentJob) ui::set_window_text(m_hWnd, GetCaption(&progress));
}

void CDialogView::EnableButtons(bool bEnable) { m_ButtonPanel.EnableButtons(bEnable); }

void CDialogView::EnableJobButtons(bool bEnable) { m_ProgressPanel.EnableJobButtons(bEnable); }

void CDialogView::SwitchTips() {
    m_TipView.SwitchTips();
    ChangeDialogSize();
    const auto rc = ui::get_window_rect(m_hWnd);
    const ui::Rect area = ui::screen_work_area();
    // After the tips change size, a window whose bottom falls below the work area moves up to fit.
    // It never moves above the area's top.
    if (!rc || rc->bottom <= area.bottom) return;
    const int iTop = std::max(area.top, area.bottom - rc->height());
    ui::move_window(m_hWnd, ui::Rect{rc->left, iTop, rc->right, iTop + rc->height()});
}

void CDialogView::ChangeTankKtagRemain(int iBlack, int iColour) { m_InkTankView.ChangeTankKtagRemain(iBlack, iColour); }

bool CDialogView::DrawItem(const ui::DrawItem& item) {
    bool bDrawn = false;
    // Every panel is asked, without stopping at the first that draws; the result is true when any
    // of them drew.
    for (CViewPanel* pPanel : Panels()) bDrawn |= pPanel->DrawItem(item);
    return bDrawn;
}

}  // namespace vqr

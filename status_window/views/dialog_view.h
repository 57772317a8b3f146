#pragma once
// CDialogView: lays out the status window for its four forms and hands every new status to its
// six panels, stacked from the top in this order: status panel, progress panel, support view,
// ink tank view, button panel, tip view. It also keeps the main and sub-button types and the
// system menu's Close and Minimize items in step with them.
#include <array>
#include <memory>

#include "status_window/views/button_panel.h"
#include "status_window/views/ink_tank_view.h"
#include "status_window/views/progress_panel.h"
#include "status_window/views/status_panel.h"
#include "status_window/views/support_view.h"
#include "status_window/views/tip_view.h"

namespace vqr {

inline constexpr int VIEW_PANELS = 6;

// How a form sets one panel.
struct FORMPANELROW {
    int iLayout;  // 0: the panel takes no layout
    bool bShow;
    bool bEnable;
};
// Rows by form (1 to 4), columns in panel order.
extern const FORMPANELROW g_FormPanelTable[4][VIEW_PANELS];

class CDialogView {
public:
    CDialogView();
    ~CDialogView();
    CDialogView(const CDialogView&) = delete;
    CDialogView& operator=(const CDialogView&) = delete;

    // Initialises the panels (any failure fails the whole), reads "DisplayTips" (default 1) from
    // the printer's per-user key and records the window size.
    bool Initialize(platform::ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names);
    void Destroy();

    // Switches the form; answers the previous one.
    int ChangeDialogType(int iDialogType);
    // Stacks the visible panels and fits the window's height to them.
    void ChangeDialogSize();
    void SetViewStatus(const CPrinterStatus* pStatus, const VIEWPROGRESS& progress);
    // Shows the window as the form wants it; from then on form changes show it too.
    void ShowForm();
    // Hides or shows every panel as the form wants it.
    void ShowView(bool bShow);

    // Job actions (the buttons come back with the next reply or progress change).
    void EnableButtons(bool bEnable);
    void EnableJobButtons(bool bEnable);
    // The tip button: switches the tips, resizes the window and keeps it on screen.
    void SwitchTips();
    void ChangeTankKtagRemain(int iBlack, int iColour);
    // WM_DRAWITEM goes to every panel; true when one drew the item.
    bool DrawItem(const platform::ui::DrawItem& item);
    // A window shown only with the detail form; closed when the form changes to another.
    void SetDetailWindow(platform::ui::Hwnd hWnd) { m_hDetailWnd = hWnd; }

    int GetDialogType() const { return m_iDialogType; }
    int GetMainButton() const { return m_iMainButton; }
    int GetSubButton() const { return m_iSubButton; }
    int GetSupportKind() const { return m_Names.iSupportKind; }
    std::string GetCaption(const VIEWPROGRESS* pProgress) const;
    CStatusPanel& GetStatusPanel() { return m_StatusPanel; }
    CInkTankView& GetInkTankView() { return m_InkTankView; }
    CTipView& GetTipView() { return m_TipView; }

private:
    // The main button a status asks for in the current form.
    int MainButtonFor(const CPrinterStatus& status) const;
    void SetButtons(int iMainButton, int iSubButton);
    void SetCloseItem();
    std::array<CViewPanel*, VIEW_PANELS> Panels();

    platform::ui::Hwnd m_hWnd = 0;
    const platform::res::ResourceModule* m_pModule = nullptr;
    VIEWNAMES m_Names;
    int m_iDialogType = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iMainButton = IDS_CLOSE;
    int m_iSubButton = 0;
    bool m_bShown = false;
    platform::ui::Hwnd m_hDetailWnd = 0;

    CStatusPanel m_StatusPanel;
    CProgressPanel m_ProgressPanel;
    CSupportView m_SupportView;
    CInkTankView m_InkTankView;
    CButtonPanel m_ButtonPanel;
    CTipView m_TipView;
};

}  // namespace vqr

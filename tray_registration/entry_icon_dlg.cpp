/*
 * Dialog with a text string and a picture that alternates between two bitmaps every second; OK or
 * Cancel stops the animation and ends the dialog with that button's ID. The bitmaps come from the
 * module given for them, falling back to the dialog's own resource module.
 */
#include "tray_registration/entry_icon_dlg.h"

#include "foundation/trace/trace_log.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "resources/include/ui_ids.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// Client size handed to the picture control's Create.
constexpr int ENTRY_PICTURE_CX = 105;
constexpr int ENTRY_PICTURE_CY = 80;
// Frame switch period in milliseconds, passed to Start.
constexpr Uint ENTRY_PICTURE_PERIOD_MS = 1000;

}  // namespace

CEntryIconDlg::CEntryIconDlg(Hwnd hOwner, const platform::res::ResourceModule* pModule,
                             const platform::res::ResourceModule* pBitmaps)
    : CDialogBase(IDD_ENTRY_ICON, hOwner, pModule), m_pBitmaps(pBitmaps) {}

// Handled messages return 1; every other message, other commands included, returns 0.
LResult CEntryIconDlg::DialogProc(Uint uMsg, WParam wParam, LParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_COMMAND:
        if (ui::loword(wParam) == ui::IDOK || ui::loword(wParam) == ui::IDCANCEL) {
            m_Picture.Stop();
            EndDialog(ui::loword(wParam));
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void CEntryIconDlg::OnInitDialog() {
    TraceScope cTrace("CEntryIconDlg::OnInitDialog");
    // Fallback chain: bitmaps module, else the dialog's module, else GetResourceModule(). A failed
    // Create or no module leaves the picture without animation, but the text is still set.
    const platform::res::ResourceModule* pModule = m_pModule != nullptr ? m_pModule : GetResourceModule();
    const platform::res::ResourceModule* pBitmaps = m_pBitmaps != nullptr ? m_pBitmaps : pModule;
    if (m_Picture.Create(m_hWnd, IDC_ENTRY_ICON_PICTURE, ENTRY_PICTURE_CX, ENTRY_PICTURE_CY) && pBitmaps != nullptr) {
        m_Picture.SetFrames(*pBitmaps, {IDB_ENTRY_ICON_ON, IDB_ENTRY_ICON_OFF});
        m_Picture.Start(ENTRY_PICTURE_PERIOD_MS);
    }
    ui::set_window_text(ui::get_dlg_item(m_hWnd, IDC_ENTRY_ICON_TEXT),
                        platform::res::module_string(pModule, IDS_ENTRY_ICON));
    // A dialog a runner opens in the background must still be seen: when the desktop refuses
    // the focus, it is at least raised above the other windows.
    if (!ui::set_foreground_window(m_hWnd)) ui::raise_window(m_hWnd);
}

}  // namespace vqr

/*
 * Runs the trouble-shooting viewer. WM_INITDIALOG parses the data bytes into m_Data, makes the
 * picture and shows page 0; a failure ends the dialog with IDCANCEL. Back and Next call ShowPage
 * within the page range. ShowPage sets the page text, the animation frames and the buttons from
 * GetTroubleShootButtons. The closing buttons stop the animation and end the dialog with their own
 * ID.
 */
#include "status_window/detail/trouble_shoot_dlg.h"

#include "foundation/trace/trace_log.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "resources/include/window_ids.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// The pages' pictures switch at the pace of the status window's.
constexpr Uint TS_PICTURE_PERIOD_MS = 600;

}  // namespace

CTroubleShootDlg::CTroubleShootDlg(Hwnd hOwner, std::string_view svData, const platform::res::ResourceModule* pModule)
    : CDialogBase(IDD_TROUBLE_VIEWER, hOwner, pModule), m_svData(svData) {}

LResult CTroubleShootDlg::DialogProc(Uint uMsg, WParam wParam, LParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        // Unreadable data or a picture that cannot be made closes the viewer as though it were
        // cancelled.
        if (!OnInitDialog()) EndDialog(ui::IDCANCEL);
        return 1;
    case ui::WM_COMMAND:
        switch (ui::loword(wParam)) {
        case IDC_TS_BACK:
            if (m_iPage > 0) ShowPage(m_iPage - 1);
            return 1;
        case IDC_TS_NEXT:
            // Next stops at the last page even when its button is enabled.
            if (m_iPage + 1 < static_cast<int>(m_Data.aPages.size())) ShowPage(m_iPage + 1);
            return 1;
        case IDC_TS_MORE:
        case ui::IDOK:
        case ui::IDCANCEL:
            // The animation is stopped before the dialog ends, so no frame change reaches a
            // closing window.
            m_Picture.Stop();
            // The result is the button's ID, so the owner can tell More Help apart from OK and
            // Cancel.
            EndDialog(ui::loword(wParam));
            return 1;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

bool CTroubleShootDlg::OnInitDialog() {
    TraceScope scope("CTroubleShootDlg::OnInitDialog");
    // The bytes are read only here, so m_svData must still be valid when the dialog is created.
    std::optional<TSDATA> data = ReadTroubleShootData(m_svData);
    if (!data) {
        TraceWrite(scope, "Trouble-shooting data cannot be read\n");
        return false;
    }
    m_Data = std::move(*data);
    ui::set_window_text(m_hWnd, m_Data.strTitle);
    if (!m_Picture.Create(m_hWnd, IDC_TS_ANIMATION, TS_PICTURE_CX, TS_PICTURE_CY)) {
        TraceWrite(scope, "Picture cannot be made\n");
        return false;
    }
    ShowPage(0);
    return true;
}

void CTroubleShootDlg::ShowButton(int iId, bool bShow, bool bEnable) const {
    const Hwnd hButton = ui::get_dlg_item(m_hWnd, iId);
    ui::show_window(hButton, bShow ? ui::SW_SHOWNA : ui::SW_HIDE);
    ui::enable_window(hButton, bEnable);
}

void CTroubleShootDlg::ShowPage(int iPage) {
    m_iPage = iPage;
    const TSPAGE& page = m_Data.aPages[static_cast<std::size_t>(iPage)];
    // Strings and bitmaps come from the module given to the constructor, or else from the dialog
    // base's module.
    const platform::res::ResourceModule* pModule = m_pModule != nullptr ? m_pModule : GetResourceModule();
    ui::set_window_text(ui::get_dlg_item(m_hWnd, IDC_TS_TEXT), platform::res::module_string(pModule, page.wTextId));

    // Stopped before the frames are replaced, so the old page's animation does not run on the new
    // frames.
    m_Picture.Stop();
    std::vector<int> aFrames;
    // Frames are consecutive bitmap IDs; for example, wFirstBitmap 300 with wFrames 3 gives 300,
    // 301 and 302.
    for (int i = 0; i < page.wFrames; ++i) aFrames.push_back(page.wFirstBitmap + i);
    if (pModule != nullptr) m_Picture.SetFrames(*pModule, aFrames);
    // A page with no frames hides the picture without starting it, and so does a failed Start.
    const bool bPicture = page.wFrames != 0 && m_Picture.Start(TS_PICTURE_PERIOD_MS);
    ui::show_window(m_Picture.GetSafeHwnd(), bPicture ? ui::SW_SHOWNA : ui::SW_HIDE);

    const TSBUTTONS b = GetTroubleShootButtons(page.wFlags, iPage == 0);
    ShowButton(IDC_TS_MORE, b.bMoreShown, b.bMoreShown);
    // Back is only enabled or disabled and is never hidden.
    ui::enable_window(ui::get_dlg_item(m_hWnd, IDC_TS_BACK), b.bBackEnabled);
    ShowButton(IDC_TS_NEXT, b.bNextShown, b.bNextEnabled);
    ShowButton(ui::IDOK, b.bOkShown, b.bOkShown);
    // An iDefault of 0 keeps the previous default button and focus.
    if (b.iDefault != 0) {
        ui::set_default_button(m_hWnd, b.iDefault);
        ui::set_focus(ui::get_dlg_item(m_hWnd, b.iDefault));
    }
}

}  // namespace vqr

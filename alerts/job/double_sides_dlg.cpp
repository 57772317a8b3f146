/*
 * Runs the prompt to turn the sheets over for the second side, on top of CProgressAlertDlg and
 * without a status channel. OnInitDialog places the dialog over the status window, then goes on
 * only when both the requested wait type and the meter's current wait reason are
 * KLM_WAIT_DUPLEX_2. It then shows the text and the animation and registers its window with the
 * parent through WM_WAITDLG_REGISTER. EndDialog sends a zero handle to unregister, and only when
 * that registration happened. A thread-safe counter around DoModal lets IsRunning report a dialog
 * in progress. The dialog ends on Go on, on a new wait notice, on a job status change or on the
 * parent's error message.
 */
#include "alerts/job/double_sides_dlg.h"

#include "foundation/trace/trace_log.h"
#include "platform/resource/templates.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "progress/klma.h"
#include "progress/progress_meter.h"
#include "resources/include/alert_ids.h"

namespace vqr {

namespace ui = platform::ui;
namespace res = platform::res;

namespace {

// The reason the meter passes on when the user stops the job here.
constexpr std::uint32_t DBSIDE_CANCEL_REASON = 0xFFFF0000;
constexpr int DBSIDE_ANIMATE_CX = 111;
constexpr int DBSIDE_ANIMATE_CY = 88;
constexpr Uint DBSIDE_ANIMATE_PERIOD_MS = 700;
// The three frames are taken as consecutive bitmap IDs starting at IDB_DBSIDE_ANIMATE.
const std::vector<int> DBSIDE_ANIMATE_FRAMES = {IDB_DBSIDE_ANIMATE, IDB_DBSIDE_ANIMATE + 1, IDB_DBSIDE_ANIMATE + 2};

}  // namespace

// A counter rather than a flag, so overlapping DoModal calls from several threads each count.
std::atomic<int> CDoubleSidesDlg::s_iRunning{0};

CDoubleSidesDlg::CDoubleSidesDlg(Hwnd hParent) : CProgressAlertDlg(IDD_DOUBLE_SIDES, hParent, false) {}

int CDoubleSidesDlg::DoModal(std::uint32_t dwWaitType, CProgressMeter* pProgressIF, int iTWNTType,
                             const std::string& strPrinter, std::uint32_t dwJobId) {
    TraceScope scope("CDoubleSidesDlg::DoModal");
    // The count is raised even for the runs where the base returns Go on without showing a dialog.
    ++s_iRunning;
    const int iResult = CProgressAlertDlg::DoModal(dwWaitType, pProgressIF, iTWNTType, strPrinter, dwJobId);
    --s_iRunning;
    TraceWrite(scope, "Result = %d\n", iResult);
    return iResult;
}

LResult CDoubleSidesDlg::DialogProc(Uint uMsg, WParam wParam, LParam lParam) {
    switch (uMsg) {
    // The status window reports a printer error this way; the prompt ends with the end result.
    case WM_WAITDLG_ERROR:
        EndDialog(PROGRESS_ALERT_END);
        return 1;
    case ui::WM_MOVE:
        OnMove();
        return 0;
    default:
        return CProgressAlertDlg::DialogProc(uMsg, wParam, lParam);
    }
}

void CDoubleSidesDlg::PlaceOverParent() {
    const auto parent = ui::get_window_rect(m_hParent);
    const auto self = ui::get_window_rect(m_hWnd);
    if (!parent || !self) return;
    const ui::Rect work = ui::screen_work_area();
    const int cx = self->right - self->left;
    const int cy = self->bottom - self->top;
    // The dialog is clamped into the work area, e.g. work area 0..1920, dialog width 400, parent
    // left 1700: min(1700, 1520) = 1520, so x is 1520. A dialog wider than the work area gets the
    // work area's left edge.
    const int x = std::max(work.left, std::min(parent->left, work.right - cx));
    const int y = std::max(work.top, std::min(parent->top, work.bottom - cy));
    ui::move_window(m_hWnd, ui::Rect{x, y, x + cx, y + cy});
}

void CDoubleSidesDlg::JudgeRtlRightReading(const std::string& strText) {
    TraceScope scope("CDoubleSidesDlg::JudgeRtlRightReading");
    m_hText = ui::get_dlg_item(m_hWnd, IDC_DBSIDE_TEXT);
    // Either the template's extended style or the text itself can make the control read right to
    // left; otherwise it is left as it is.
    if ((m_template->exStyle & res::WS_EX_RTLREADING) != 0 || ui::is_right_to_left_text(strText)) {
        // The control itself reads right to left here; no replacement window is needed.
        TraceWrite(scope, "Window style is RTL\n");
        ui::set_right_to_left(m_hText, true);
        return;
    }
    TraceWrite(scope, "Window style is not RTL\n");
}

bool CDoubleSidesDlg::OnInitDialog() {
    TraceScope scope("CDoubleSidesDlg::OnInitDialog");
    PlaceOverParent();
    ui::raise_window(m_hWnd);
    // Close is grayed out; the base ignores WM_CLOSE as well.
    ui::enable_menu_item(ui::get_system_menu(m_hWnd, false), ui::SC_CLOSE, ui::MF_BYCOMMAND | ui::MF_GRAYED);
    // This override replaces the base's start-up, so it takes over the notice window itself, and
    // no status thread is started.
    if (m_dwWaitType != KLM_WAIT_DUPLEX_2) {
        EndDialog(PROGRESS_ALERT_GOON);
        return false;
    }
    const std::string strText =
        platform::res::module_string(m_pModule != nullptr ? m_pModule : GetResourceModule(), IDS_DBSIDE_TEXT);
    JudgeRtlRightReading(strText);
    ui::set_window_text(m_hText, strText);
    // Taken before the reason is read so that wait notices come to this dialog; EndDialog hands
    // the window back.
    TakeNoticeWindow();
    std::uint32_t dwReason = 0;
    // Unlike the base, a wait reason that cannot be read ends with the end result, not with Go on.
    if (m_pProgressIF->GetWaitReason(&dwReason) == 0) {
        EndDialog(PROGRESS_ALERT_END);
        return false;
    }
    if (dwReason != KLM_WAIT_DUPLEX_2) {
        EndDialog(PROGRESS_ALERT_GOON);
        return false;
    }
    // Set before registering so that EndDialog unregisters only a dialog that was registered;
    // OnMove also depends on it.
    m_bShown = true;
    const platform::res::ResourceModule* pModule = m_pModule != nullptr ? m_pModule : GetResourceModule();
    // Without the control or a module the dialog still shows, just without animation.
    if (m_Animation.Create(m_hWnd, IDC_DBSIDE_ANIMATE, DBSIDE_ANIMATE_CX, DBSIDE_ANIMATE_CY) && pModule != nullptr) {
        m_Animation.SetFrames(*pModule, DBSIDE_ANIMATE_FRAMES);
        m_Animation.Start(DBSIDE_ANIMATE_PERIOD_MS);
    }
    BringToFront();
    ui::show_window(m_hWnd, ui::SW_SHOW);
    // The dialog's own handle goes in lParam; EndDialog sends 0 to undo this.
    ui::send_message(m_hParent, WM_WAITDLG_REGISTER, 0, static_cast<LParam>(m_hWnd));
    return true;
}

// Any new wait is passed on to the previous notice window, and this prompt ends.
void CDoubleSidesDlg::OnProgressIFWait(WParam wParam, LParam lParam) {
    PassWaitNotice(wParam, lParam);
    EndDialog(PROGRESS_ALERT_END);
}

void CDoubleSidesDlg::OnCommand(int iId) {
    if (iId == IDC_DBSIDE_STOP) {
        // Both buttons are disabled first so the job cannot be cancelled or answered twice; the
        // status change after the cancel ends the dialog with the end result.
        DisableControls({IDC_DBSIDE_STOP, IDC_DBSIDE_GOON});
        // The dialog stays until the job's status changes.
        m_pProgressIF->CancelJob(m_dwJobId, DBSIDE_CANCEL_REASON);
    } else if (iId == IDC_DBSIDE_GOON) {
        DisableControls({IDC_DBSIDE_STOP, IDC_DBSIDE_GOON});
        EndDialog(PROGRESS_ALERT_GOON);
    }
}

void CDoubleSidesDlg::OnMove() {
    // The parent follows only while the prompt is shown and the parent is hidden. The parent moves
    // to the dialog's top-left corner and keeps its own size, so it reappears where the prompt
    // was.
    if (!m_bShown || ui::is_window_visible(m_hParent)) return;
    const auto self = ui::get_window_rect(m_hWnd);
    const auto parent = ui::get_window_rect(m_hParent);
    if (!self || !parent) return;
    ui::move_window(m_hParent, ui::Rect{self->left, self->top, self->left + (parent->right - parent->left),
                                        self->top + (parent->bottom - parent->top)});
}

bool CDoubleSidesDlg::EndDialog(LResult nResult) {
    // Cleared before the base call, so a second EndDialog sends no second unregister even though
    // the base also refuses it.
    const bool bWasShown = m_bShown;
    m_bShown = false;
    m_Animation.Stop();
    if (bWasShown) ui::send_message(m_hParent, WM_WAITDLG_REGISTER, 0, 0);
    return CProgressAlertDlg::EndDialog(nResult);
}

}  // namespace vqr

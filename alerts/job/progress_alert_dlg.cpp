/*
 * Serves as the base modal dialog for alerts shown while a print job waits, linked to the job's
 * progress meter. DoModal resets the per-run state, opens a status channel for the printer when
 * asked to, runs the loop dialog, then stops and frees the channel. While open, the dialog takes
 * the meter's notice window so wait and status messages come here; EndDialog hands it back once,
 * guarded by m_bEnding. DialogProc routes messages to virtual handlers: by default a status change
 * ends with the end result, and a new wait or a channel result ends with Go on.
 */
#include "alerts/job/progress_alert_dlg.h"

#include "foundation/trace/trace_log.h"
#include "link/tw_stat_channel.h"
#include "platform/core/text.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "progress/progress_messages.h"
#include "progress/progress_meter.h"

namespace vqr {

namespace ui = platform::ui;

CProgressAlertDlg::CProgressAlertDlg(int iTemplateId, Hwnd hParent, bool bUseStatusChannel)
    : CLoopDialogBase(iTemplateId, hParent), m_hParent(hParent), m_bUseStatusChannel(bUseStatusChannel) {}

CProgressAlertDlg::~CProgressAlertDlg() { StopStatusChannel(); }

void CProgressAlertDlg::StopStatusChannel() {
    // The order is to end the status thread, cancel a pending receive, then close the channel.
    if (!m_pStatChannel) return;
    m_pStatChannel->EndStatusThread(1);
    m_pStatChannel->CancelReceive();
    m_pStatChannel->CloseChannel();
}

bool CProgressAlertDlg::OpenStatusChannel(int iTWNTType, const std::string& strPrinter) {
    const std::u16string strName = platform::utf8_to_utf16(strPrinter);
    auto pChannel = std::make_unique<CTwStatChannel>(iTWNTType, strName.c_str());
    // A channel failing any of the three checks is closed and not kept, and DoModal then returns
    // Go on without a dialog.
    if (pChannel->IsEnable() == 0 || !pChannel->HasName() || pChannel->OpenStatusChannel() != 1) {
        pChannel->CloseChannel();
        return false;
    }
    m_pStatChannel = std::move(pChannel);
    return true;
}

int CProgressAlertDlg::DoModal(std::uint32_t dwWaitType, CProgressMeter* pProgressIF, int iTWNTType,
                               const std::string& strPrinter, std::uint32_t dwJobId) {
    m_dwWaitType = dwWaitType;
    m_pProgressIF = pProgressIF;
    m_dwJobId = dwJobId;
    // Reset on every call, so one object can run DoModal again.
    m_bEnding = false;
    m_bNoticeSaved = false;
    m_bShown = false;
    // Without a meter or with job 0 no dialog is shown; the job just goes on.
    if (pProgressIF == nullptr || dwJobId == 0) return PROGRESS_ALERT_GOON;
    if (m_bUseStatusChannel && !OpenStatusChannel(iTWNTType, strPrinter)) return PROGRESS_ALERT_GOON;
    const LResult nResult = CLoopDialogBase::DoModal();
    // The channel is released after it is stopped, so the destructor finds nothing left to stop.
    StopStatusChannel();
    m_pStatChannel.reset();
    return static_cast<int>(nResult);
}

LResult CProgressAlertDlg::DialogProc(Uint uMsg, WParam wParam, LParam lParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case ui::WM_COMMAND:
        OnCommand(ui::loword(wParam));
        return 1;
    case ui::WM_CLOSE:
        // The dialog ends only with an answer or with the wait.
        return 1;
    case WM_PROGRESSIF_STATUS:
        OnProgressIFStatus();
        return 1;
    case WM_PROGRESSIF_WAIT:
        OnProgressIFWait(wParam, lParam);
        return 1;
    case WM_RESULT_TWSTCHANNEL:
        OnResultTWStChannel();
        return 1;
    case WM_RESULT_TWSTATUS:
        OnResultTWStatus(static_cast<int>(wParam));
        return 1;
    default:
        return 0;
    }
}

void CProgressAlertDlg::TakeNoticeWindow() {
    std::uint32_t dwNotice = 0;
    // Records whether a previous notice window was read; only then is it restored or forwarded to.
    m_bNoticeSaved = m_pProgressIF->GetParameter(CProgressMeter::PM_PARAM_NOTICEWND, &dwNotice) != 0;
    m_hSavedNoticeWnd = static_cast<Hwnd>(dwNotice);
    m_pProgressIF->SetParameter(CProgressMeter::PM_PARAM_NOTICEWND, m_hWnd);
}

bool CProgressAlertDlg::OnInitDialog() {
    TakeNoticeWindow();
    std::uint32_t dwReason = 0;
    // Ends with Go on when the wait reason cannot be read or the status thread fails to start; the
    // thread is not tried when the reason already failed.
    if (m_pProgressIF->GetWaitReason(&dwReason) == 0 ||
        (m_pStatChannel && m_pStatChannel->StartStatusThread(m_hWnd, nullptr, nullptr) != 1)) {
        EndDialog(PROGRESS_ALERT_GOON);
        return false;
    }
    return true;
}

bool CProgressAlertDlg::EndDialog(LResult nResult) {
    // Later calls return false, so the notice window is restored and the thread ended only once.
    if (m_bEnding) return false;
    m_bEnding = true;
    if (m_bNoticeSaved) m_pProgressIF->SetParameter(CProgressMeter::PM_PARAM_NOTICEWND, m_hSavedNoticeWnd);
    if (m_pStatChannel) m_pStatChannel->EndStatusThread(1);
    return CLoopDialogBase::EndDialog(nResult);
}

void CProgressAlertDlg::OnProgressIFStatus() { EndDialog(PROGRESS_ALERT_END); }

void CProgressAlertDlg::PassWaitNotice(WParam wParam, LParam lParam) {
    // Posted rather than sent, and only to a saved window that is not zero.
    if (m_bNoticeSaved && m_hSavedNoticeWnd != 0)
        ui::post_message(m_hSavedNoticeWnd, WM_PROGRESSIF_WAIT, wParam, lParam);
}

void CProgressAlertDlg::OnProgressIFWait(WParam wParam, LParam lParam) {
    PassWaitNotice(wParam, lParam);
    EndDialog(PROGRESS_ALERT_GOON);
}

void CProgressAlertDlg::OnResultTWStChannel() { EndDialog(PROGRESS_ALERT_GOON); }

void CProgressAlertDlg::OnResultTWStatus(int) {}

void CProgressAlertDlg::BringToFront() {
    // If the dialog cannot become the foreground window, it is at least raised.
    if (!ui::set_foreground_window(m_hWnd)) ui::raise_window(m_hWnd);
}

void CProgressAlertDlg::DisableControls(std::initializer_list<int> ids) {
    for (const int iId : ids) ui::enable_window(ui::get_dlg_item(m_hWnd, iId), false);
}

}  // namespace vqr

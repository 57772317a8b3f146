/*
 * Implements both tray alerts in one class. Each subclass passes a row that names its template,
 * the wait type it answers, the status flag it watches and a trace text. DoModal checks its
 * arguments and runs the base dialog with a status channel. OnInitDialog ends at once on another
 * wait type and otherwise keeps the window hidden. The status reply in OnResultTWStatus either
 * shows the alert or ends it with PROGRESS_ALERT_GOON. Cancel cancels the job and ends with
 * PROGRESS_ALERT_END.
 */
#include "alerts/job/tray_alert_dlg.h"

#include "foundation/trace/trace_log.h"
#include "link/tw_stat_channel.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "progress/klma.h"
#include "progress/progress_meter.h"
#include "resources/include/alert_ids.h"
#include "status/status_info.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// The reason the meter passes on when the user stops the job at a tray alert.
constexpr std::uint32_t TRAY_CANCEL_REASON = 0x400000;
// Shorter replies carry no status worth decoding.
constexpr int TRAY_STATUS_MIN_REPLY = 10;

// These rows last for the whole run because CTrayAlertDlg keeps a reference to the row it is
// given; the CD/DVD alert watches bPath2 and the feeder alert watches bPath1.
const TRAYALERTROW g_CdDvdTrayAlert = {IDD_CDDVD_TRAY_ALERT, KLM_WAIT_TRAY_1, &StatusBuff::bPath2,
                                       "A show of CD/DVD tray alert\n"};
const TRAYALERTROW g_AsfTrayAlert = {IDD_ASF_TRAY_ALERT, KLM_WAIT_TRAY_2, &StatusBuff::bPath1,
                                     "A show of Asf tray alert\n"};

}  // namespace

// The base is told to use a status channel, so that m_pStatChannel, which OnResultTWStatus reads,
// can be opened.
CTrayAlertDlg::CTrayAlertDlg(const TRAYALERTROW& row, Hwnd hParent)
    : CProgressAlertDlg(row.iTemplateId, hParent, true), m_Row(row) {}

CCdDvdTrayAlertDlg::CCdDvdTrayAlertDlg(Hwnd hParent) : CTrayAlertDlg(g_CdDvdTrayAlert, hParent) {}

CAsfTrayAlertDlg::CAsfTrayAlertDlg(Hwnd hParent) : CTrayAlertDlg(g_AsfTrayAlert, hParent) {}

int CTrayAlertDlg::DoModal(std::uint32_t dwWaitType, CProgressMeter* pProgressIF, int iTWNTType,
                           const std::string& strPrinter, std::uint32_t dwJobId) {
    TraceScope scope("CTrayAlertDlg::DoModal");
    TraceWrite(scope, "dwWaitType = %x\n", dwWaitType);
    TraceWrite(scope, "pProgressIF = %x\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pProgressIF)));
    TraceWrite(scope, "uTWNTType = %x\n", static_cast<unsigned>(iTWNTType));
    TraceWrite(scope, "lpPrinter = %s\n", strPrinter.c_str());
    TraceWrite(scope, "dwJobId = 0x%08X\n", dwJobId);
    // Without a meter, a job id or a printer name, nothing can be watched or cancelled, so the job
    // goes on and no dialog is created.
    if (pProgressIF == nullptr || dwJobId == 0 || strPrinter.empty()) {
        TraceWrite(scope, "parameter error: return IDOK\n");
        return PROGRESS_ALERT_GOON;
    }
    return CProgressAlertDlg::DoModal(dwWaitType, pProgressIF, iTWNTType, strPrinter, dwJobId);
}

bool CTrayAlertDlg::OnInitDialog() {
    if (!CProgressAlertDlg::OnInitDialog()) return false;
    // A tray dialog run for another wait type ends at once with PROGRESS_ALERT_GOON; returning
    // false tells the caller that initialisation ended the dialog.
    if (m_dwWaitType != m_Row.dwWaitType) {
        EndDialog(PROGRESS_ALERT_GOON);
        return false;
    }
    // Shown only once the printer confirms the tray is where it should not be.
    ui::show_window(m_hWnd, ui::SW_HIDE);
    // Set while the window is still hidden, so IsShown reports true during the wait for the reply;
    // EndDialog clears it again.
    m_bShown = true;
    return true;
}

void CTrayAlertDlg::OnResultTWStatus(int iLength) {
    TraceScope scope("CTrayAlertDlg::OnResultTWStatus");
    const std::uint8_t* pReply = nullptr;
    // A zero or negative length, or no channel, gives a size of 0; that fails the check below and
    // ends the dialog.
    const int iSize = iLength > 0 && m_pStatChannel ? m_pStatChannel->GetStatusReply(pReply) : 0;
    StatusBuff buff;
    // All three must hold: more than 10 bytes, a nonzero result from the decode, and the row's
    // flag nonzero through the member pointer. For example, a 10-byte reply ends the dialog
    // without being decoded.
    if (iSize > TRAY_STATUS_MIN_REPLY &&
        CStatusInfo::ConvertStatusInfo(buff, pReply, static_cast<std::size_t>(iSize)) != 0 && buff.*m_Row.pbPath != 0) {
        TraceWrite(scope, "%s", m_Row.pszShow);
        BringToFront();
        ui::show_window(m_hWnd, ui::SW_SHOW);
        // Focus goes to Cancel, the only command OnCommand acts on.
        ui::set_focus(ui::get_dlg_item(m_hWnd, ui::IDCANCEL));
        return;
    }
    TraceWrite(scope, "dialog end\n");
    // Any reply that does not show the alert lets the job go on.
    EndDialog(PROGRESS_ALERT_GOON);
}

void CTrayAlertDlg::OnCommand(int iId) {
    // Other command ids are ignored, and the dialog stays open.
    if (iId != ui::IDCANCEL) return;
    TraceScope scope("CTrayAlertDlg::OnCommand");
    // Cancel is disabled first, so a second click cannot cancel the job twice.
    DisableControls({ui::IDCANCEL});
    m_pProgressIF->CancelJob(m_dwJobId, TRAY_CANCEL_REASON);
    TraceWrite(scope, "After m_pProgressIFTask->CancelJob()\n");
    EndDialog(PROGRESS_ALERT_END);
}

bool CTrayAlertDlg::EndDialog(LResult nResult) {
    // Cleared on every way out (the wait-type check, the status reply or Cancel) before the base
    // ends the dialog.
    m_bShown = false;
    return CProgressAlertDlg::EndDialog(nResult);
}

}  // namespace vqr

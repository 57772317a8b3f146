/*
 * Runs the question dialog for a waiting job. The base class opens it without a status channel.
 * OnInitDialog chooses between one resource message and the two-part text. OnCommand turns Resume
 * or Stop into the end code that DoModal hands back. Stop first asks the progress meter to cancel
 * the job, then ends the dialog.
 */
#include "alerts/job/scrape_dlg.h"

#include "foundation/trace/trace_log.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"
#include "progress/progress_meter.h"
#include "resources/include/alert_ids.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

// The reason the meter passes on when the user stops the job here.
constexpr std::uint32_t SCRAPE_CANCEL_REASON = 0x80000;

}  // namespace

CScrapeDlg::CScrapeDlg(Hwnd hParent) : CProgressAlertDlg(IDD_SCRAPE, hParent, false) {}

int CScrapeDlg::DoModal(std::uint32_t dwWaitType, CProgressMeter* pProgressIF, int iTWNTType,
                        const std::string& strPrinter, std::uint32_t dwJobId) {
    // Only traces the meter pointer and job id, then leaves the whole run to the base DoModal;
    // unlike the tray alerts, nothing is checked here.
    TraceScope scope("CScrapeDlg::DoModal");
    TraceWrite(scope, "pProgressIF = %#x\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pProgressIF)));
    TraceWrite(scope, "dwJobId = 0x%08X\n", dwJobId);
    return CProgressAlertDlg::DoModal(dwWaitType, pProgressIF, iTWNTType, strPrinter, dwJobId);
}

bool CScrapeDlg::OnInitDialog() {
    TraceScope scope("CScrapeDlg::OnInitDialog");
    // When the base ends the dialog during its initialisation, nothing below runs, so no controls
    // are touched on a dialog that is already ending.
    if (!CProgressAlertDlg::OnInitDialog()) return false;
    const std::string strMessage =
        platform::res::module_string(m_pModule != nullptr ? m_pModule : GetResourceModule(), IDS_SCRAPE_MESSAGE);
    // An empty string keeps the two-part text and hides the single message control instead.
    if (!strMessage.empty()) {
        // One message in place of the two-part question.
        TraceWrite(scope, "message format is FY06 model\n");
        ui::show_window(ui::get_dlg_item(m_hWnd, IDC_SCRAPE_TEXT1), ui::SW_HIDE);
        ui::show_window(ui::get_dlg_item(m_hWnd, IDC_SCRAPE_TEXT2), ui::SW_HIDE);
        ui::set_window_text(ui::get_dlg_item(m_hWnd, IDC_SCRAPE_MESSAGE), strMessage);
    } else {
        ui::show_window(ui::get_dlg_item(m_hWnd, IDC_SCRAPE_MESSAGE), ui::SW_HIDE);
    }
    // Brought to the front before it is made visible, so it does not first appear behind other
    // windows.
    BringToFront();
    ui::show_window(m_hWnd, ui::SW_SHOW);
    return true;
}

void CScrapeDlg::OnCommand(int iId) {
    if (iId == IDC_SCRAPE_RESUME) {
        // Both buttons are disabled before ending, so a second click cannot send a second answer
        // while the dialog closes.
        DisableControls({IDC_SCRAPE_RESUME, IDC_SCRAPE_STOP});
        EndDialog(PROGRESS_ALERT_GOON);
    } else if (iId == IDC_SCRAPE_STOP) {
        DisableControls({IDC_SCRAPE_RESUME, IDC_SCRAPE_STOP});
        // The cancel is asked for before the dialog ends, so the caller gets PROGRESS_ALERT_END
        // only after the meter has been told to stop the job.
        m_pProgressIF->CancelJob(m_dwJobId, SCRAPE_CANCEL_REASON);
        EndDialog(PROGRESS_ALERT_END);
    }
}

}  // namespace vqr

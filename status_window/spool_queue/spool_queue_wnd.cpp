/*
 * Shows a printer's spool queue in a modal dialog built from an in-memory template. DoModal first
 * opens the printer through the spooler only to check that it can be reached, then runs the dialog
 * with a lambda that forwards to DialogProc. WM_INITDIALOG fills the list and starts a timer of
 * SPOOL_REFRESH_MS. Each tick calls Refresh, which reopens the printer, enumerates its jobs,
 * formats each with SpoolJobLine, and rewrites the list only when the lines differ from m_aLines.
 * Close kills the timer and ends the dialog with IDCANCEL.
 */
#include "status_window/spool_queue/spool_queue_wnd.h"

#include <cstdint>

#include "foundation/trace/trace_log.h"
#include "platform/core/format.h"
#include "platform/resource/templates.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/loop.h"
#include "platform/ui/window.h"
#include "platform/ui/window_ops.h"

namespace vqr {

namespace ui = platform::ui;
namespace res = platform::res;
namespace spool = platform::spool;

namespace {

struct JOBSTATUSTEXT {
    std::uint32_t dwStatus;  // 0 ends the table
    const char* pszText;
};

// A job's status as the list shows it: the first bit set, in order of what matters most.
const JOBSTATUSTEXT g_JobStatusTable[] = {
    {spool::JOB_STATUS_DELETING, "Deleting"},
    {spool::JOB_STATUS_ERROR, "Error"},
    {spool::JOB_STATUS_PAPEROUT, "Paper out"},
    {spool::JOB_STATUS_OFFLINE, "Offline"},
    {spool::JOB_STATUS_USER_INTERVENTION, "User intervention"},
    {spool::JOB_STATUS_BLOCKED_DEVQ, "Blocked"},
    {spool::JOB_STATUS_PAUSED, "Paused"},
    {spool::JOB_STATUS_RESTART, "Restarting"},
    {spool::JOB_STATUS_PRINTING, "Printing"},
    {spool::JOB_STATUS_SPOOLING, "Spooling"},
    {spool::JOB_STATUS_PRINTED, "Printed"},
    {spool::JOB_STATUS_COMPLETE, "Complete"},
    {spool::JOB_STATUS_DELETED, "Deleted"},
    {0, nullptr},
};

// Rows are scanned in table order and the first bit found set in dwStatus wins, so a job that is
// both printing and paused reads "Paused". A status with none of the table's bits, including 0,
// reads "Waiting".
const char* JobStatusText(std::uint32_t dwStatus) {
    for (const JOBSTATUSTEXT* pRow = g_JobStatusTable; pRow->dwStatus != 0; ++pRow) {
        if ((dwStatus & pRow->dwStatus) != 0) return pRow->pszText;
    }
    return "Waiting";
}

// The header text follows the same column order as SpoolJobLine. The Close button carries
// IDCANCEL, the one command DialogProc ends the dialog on.
res::DialogTemplate QueueTemplate(const std::string& strPrinter) {
    return res::modal_dialog(
        strPrinter + " - Print queue", 300, 150,
        {
            res::child_control(-1, "STATIC", "Document | Status | Pages | Owner | Submitted", 7, 6, 286, 10, res::SS_LEFT),
            res::child_control(IDC_SPOOL_JOBS, "LISTBOX", "", 7, 18, 286, 100,
                               res::WS_BORDER | res::WS_VSCROLL | res::WS_TABSTOP),
            res::child_control(IDC_SPOOL_COUNT, "STATIC", "", 7, 126, 200, 10, res::SS_LEFT),
            res::child_control(ui::IDCANCEL, "BUTTON", "Close", 243, 123, 50, 14, res::BS_DEFPUSHBUTTON | res::WS_TABSTOP),
        });
}

}  // namespace

// Pages read "3 of 10" once printing has begun (pagesPrinted nonzero) and "10" before that. A
// submission time with year 0 leaves the last field empty, but its " | " separator stays.
std::string SpoolJobLine(const spool::JobInfo& job) {
    const std::string strPages = job.pagesPrinted != 0 ? platform::format("%u of %u", job.pagesPrinted, job.totalPages)
                                                       : platform::format("%u", job.totalPages);
    const platform::SystemTime& t = job.submitted;
    const std::string strSubmitted =
        t.year == 0 ? std::string()
                    : platform::format("%04u-%02u-%02u %02u:%02u UTC", t.year, t.month, t.day, t.hour, t.minute);
    return platform::format("%s | %s | %s | %s | %s", job.document.c_str(), JobStatusText(job.status),
                            strPages.c_str(), job.userName.c_str(), strSubmitted.c_str());
}

ui::LResult CSpoolQueueWnd::DoModal(ui::Hwnd hOwner) {
    TraceScope cTrace("CSpoolQueueWnd::DoModal");
    TraceWrite(cTrace, "Printer = %s\n", m_strPrinter.c_str());
    // The handle opened here serves only as a check; it is local and never passed on, and Refresh
    // opens its own on every tick.
    const std::shared_ptr<spool::Spooler> pSpooler = spool::spooler();
    spool::PrinterHandle hPrinter;
    if (pSpooler == nullptr || pSpooler->open_printer(m_strPrinter, hPrinter) != spool::ERROR_SUCCESS) {
        TraceWrite(cTrace, "error : the printer cannot be opened\n");
        return -1;
    }
    ui::DialogParams params;
    params.owner = hOwner;
    // The lambda captures this, which is sound only because dialog_box is modal and returns before
    // DoModal does; the LParam is dropped.
    params.proc = [this](ui::Hwnd hWnd, ui::Uint uMsg, ui::WParam wParam, ui::LParam) {
        return DialogProc(hWnd, uMsg, wParam);
    };
    const ui::LResult nResult = ui::dialog_box(QueueTemplate(m_strPrinter), params);
    TraceWrite(cTrace, "Result = %ld\n", static_cast<long>(nResult));
    return nResult;
}

ui::LResult CSpoolQueueWnd::DialogProc(ui::Hwnd hWnd, ui::Uint uMsg, ui::WParam wParam) {
    switch (uMsg) {
    case ui::WM_INITDIALOG:
        Refresh(hWnd);
        ui::set_timer(hWnd, IDT_SPOOL_REFRESH, SPOOL_REFRESH_MS);
        return 1;
    case ui::WM_TIMER:
        // Ticks of any other timer ID are ignored but still answered with 1.
        if (wParam == IDT_SPOOL_REFRESH) Refresh(hWnd);
        return 1;
    case ui::WM_COMMAND:
        if (ui::loword(wParam) == ui::IDCANCEL) {
            // The timer is killed before the dialog ends, so no tick reaches a window that is
            // going away.
            ui::kill_timer(hWnd, IDT_SPOOL_REFRESH);
            ui::end_dialog(hWnd, ui::IDCANCEL);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void CSpoolQueueWnd::Refresh(ui::Hwnd hWnd) {
    std::vector<spool::JobInfo> aJobs;
    spool::PrinterHandle hPrinter;
    const std::shared_ptr<spool::Spooler> pSpooler = spool::spooler();
    // A printer deleted while the window is open shows an empty queue.
    if (pSpooler != nullptr && pSpooler->open_printer(m_strPrinter, hPrinter) == spool::ERROR_SUCCESS) {
        // Enumeration starts at job 0 with a count of UINT32_MAX, which asks for every job, at
        // level 2.
        hPrinter.enum_jobs(0, UINT32_MAX, 2, aJobs);
    }
    std::vector<std::string> aLines;
    aLines.reserve(aJobs.size());
    for (const spool::JobInfo& job : aJobs) aLines.push_back(SpoolJobLine(job));
    // m_bShown makes the first call write the list and the count even for an empty queue. After
    // that, unchanged lines skip clearing and refilling the list every second.
    if (m_bShown && aLines == m_aLines) return;
    m_bShown = true;
    m_aLines = std::move(aLines);
    const ui::Hwnd hList = ui::get_dlg_item(hWnd, IDC_SPOOL_JOBS);
    ui::list_delete_all(hList);
    // Inserting at the current item count appends, which keeps the spooler's job order.
    for (const std::string& strLine : m_aLines) ui::list_insert_item(hList, ui::list_item_count(hList), strLine);
    ui::set_window_text(ui::get_dlg_item(hWnd, IDC_SPOOL_COUNT),
                        platform::format("%zu job(s) in queue", m_aLines.size()));
}

}  // namespace vqr

#pragma once
// CSpoolQueueWnd: the printer's queue window. A modal dialog listing the printer's jobs from the
// spooler (document, status, pages, owner, time submitted), read again every second while it is
// open, with a Close button.
#include <string>
#include <string_view>
#include <vector>

#include "platform/spooler/types.h"
#include "platform/ui/types.h"

namespace vqr {

inline constexpr int IDC_SPOOL_JOBS = 1001;   // the job list, one line a job in queue order
inline constexpr int IDC_SPOOL_COUNT = 1002;  // "<n> job(s) in queue"
inline constexpr platform::ui::Uint IDT_SPOOL_REFRESH = 1;
inline constexpr platform::ui::Uint SPOOL_REFRESH_MS = 1000;

// The list line of one job: "document | status | pages | owner | submitted".
std::string SpoolJobLine(const platform::spool::JobInfo& job);

class CSpoolQueueWnd {
public:
    explicit CSpoolQueueWnd(std::string strPrinter) : m_strPrinter(std::move(strPrinter)) {}

    // Runs the window modally over hOwner; IDCANCEL when closed, -1 when the printer cannot be
    // opened through the spooler or the window cannot be made.
    platform::ui::LResult DoModal(platform::ui::Hwnd hOwner);

private:
    platform::ui::LResult DialogProc(platform::ui::Hwnd hWnd, platform::ui::Uint uMsg, platform::ui::WParam wParam);
    // Reads the queue and updates the window when it changed.
    void Refresh(platform::ui::Hwnd hWnd);

    std::string m_strPrinter;
    std::vector<std::string> m_aLines;  // what the list shows
    bool m_bShown = false;              // the list has been filled once
};

}  // namespace vqr

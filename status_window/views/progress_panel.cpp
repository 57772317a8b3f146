/*
 * Fills the progress panel from a VIEWPROGRESS: document, page and time texts, the bar, the job
 * information and the pause button caption, with every text empty when there is no current job. An
 * animation window created at Initialize stands in for one item and runs only while the panel is
 * shown. The stop and pause buttons follow a flag that EnableJobButtons sets and Refresh applies.
 */
#include "status_window/views/progress_panel.h"

#include "platform/ui/controls.h"
#include "platform/ui/window_ops.h"
#include "status/resource_text.h"
#include "status_window/views/status_panel.h"

namespace vqr {

namespace ui = platform::ui;

namespace {

constexpr PANELITEM kItems[] = {
    {IDC_PROGRESS_HEADER, LAYOUT_ALL},   {IDC_PROGRESS_DOCUMENT, LAYOUT_ALL}, {IDC_PROGRESS_PAGES, LAYOUT_ALL},
    {IDC_PROGRESS_TIME, LAYOUT_ALL},     {IDC_PROGRESS_ANIMATION, LAYOUT_ALL}, {IDC_PROGRESS_BAR, LAYOUT_ALL},
    {IDC_PROGRESS_JOBINFO, LAYOUT_ALL},  {IDC_PRNSTOP_BTN, LAYOUT_ALL},       {IDC_PRNPAUSE_BTN, LAYOUT_ALL},
    {IDC_PROGRESS_INKORDER_BTN, LAYOUT_ALL},
};


}  // namespace

std::string ProgressPageText(const platform::res::ResourceModule* pModule, const VIEWPROGRESS& progress) {
    // Example: page 2 of 5 formats the string with "2" and "5"; no page count leaves the text
    // empty.
    if (!progress.bCurrentJob || progress.iPages <= 0) return {};
    return FormatResourceText(platform::res::module_string(pModule, IDS_PROGRESS_PAGES), {std::to_string(progress.iPage), std::to_string(progress.iPages)});
}

std::string ProgressTimeText(const platform::res::ResourceModule* pModule, const VIEWPROGRESS& progress) {
    // A negative count means no estimate and leaves the text empty.
    if (!progress.bCurrentJob || progress.iRemainSeconds < 0) return {};
    // Shows whole minutes, truncated: 125 seconds shows as 2 minutes, and 59 shows as 59 seconds.
    if (progress.iRemainSeconds >= 60)
        return FormatResourceText(platform::res::module_string(pModule, IDS_PROGRESS_MINUTES), {std::to_string(progress.iRemainSeconds / 60)});
    return FormatResourceText(platform::res::module_string(pModule, IDS_PROGRESS_SECONDS), {std::to_string(progress.iRemainSeconds)});
}

std::string ProgressJobInfoText(const platform::res::ResourceModule* pModule, const VIEWPROGRESS& progress) {
    if (!progress.bCurrentJob) return {};
    return platform::res::module_string(pModule, IDS_JOBINFO_SIZE) + " : " + progress.strPaperSize + "\r\n" + platform::res::module_string(pModule, IDS_JOBINFO_PAPER) + " : " +
           progress.strMediaType + "\r\n";
}

CProgressPanel::CProgressPanel() : CViewPanel(kItems) {}

bool CProgressPanel::Initialize(ui::Hwnd hWnd, const platform::res::ResourceModule* pModule, const VIEWNAMES& names) {
    if (!CViewPanel::Initialize(hWnd, pModule, names)) return false;
    // A failed animation window fails the whole panel.
    if (!m_Animation.Create(hWnd, IDC_PROGRESS_ANIMATION, STATUS_PICTURE_CX, STATUS_PICTURE_CY)) return false;
    AttachWindow(IDC_PROGRESS_ANIMATION, m_Animation.GetSafeHwnd());
    // Uses three consecutive bitmaps from the first printing frame, and none without a module.
    if (pModule) m_Animation.SetFrames(*pModule, {IDB_PRINTING_FIRST, IDB_PRINTING_FIRST + 1, IDB_PRINTING_FIRST + 2});
    // Reset so that the first progress differing from "no job, id 0" writes the job information.
    m_bJobShown = false;
    m_dwShownJob = 0;
    return true;
}

void CProgressPanel::Release() {
    m_Animation.Stop();
    CViewPanel::Release();
}

void CProgressPanel::Show(bool bShow) {
    CViewPanel::Show(bShow);
    // The animation runs only while the panel is visible.
    if (!bShow) m_Animation.Stop();
    else m_Animation.Start(PICTURE_PERIOD_MS);
}

void CProgressPanel::EnableJobButtons(bool bEnable) {
    m_bJobButtons = bEnable;
    Refresh();
}

bool CProgressPanel::IsItemEnabled(int iCtrlId) const {
    return m_bJobButtons || (iCtrlId != IDC_PRNSTOP_BTN && iCtrlId != IDC_PRNPAUSE_BTN);
}

void CProgressPanel::SetViewStatus(const CPrinterStatus*, const VIEWPROGRESS& progress) {
    if (m_hWnd == 0) return;
    ui::set_window_text(Item(IDC_PROGRESS_DOCUMENT), progress.bCurrentJob ? progress.strDocument : std::string());
    ui::set_window_text(Item(IDC_PROGRESS_PAGES), ProgressPageText(m_pModule, progress));
    ui::set_window_text(Item(IDC_PROGRESS_TIME), ProgressTimeText(m_pModule, progress));
    const ui::Hwnd hBar = Item(IDC_PROGRESS_BAR);
    // With no job or no total, the bar shows an empty 0 to 100 range; otherwise it counts iDone
    // out of iTotal.
    if (!progress.bCurrentJob || progress.iTotal <= 0) {
        ui::set_progress_range(hBar, 0, 100);
        ui::set_progress_pos(hBar, 0);
    } else {
        ui::set_progress_range(hBar, 0, progress.iTotal);
        ui::set_progress_pos(hBar, progress.iDone);
    }
    // The job information changes only with the job.
    if (progress.bCurrentJob != m_bJobShown || progress.dwJobId != m_dwShownJob) {
        m_bJobShown = progress.bCurrentJob;
        m_dwShownJob = progress.dwJobId;
        ui::set_window_text(Item(IDC_PROGRESS_JOBINFO), ProgressJobInfoText(m_pModule, progress));
    }
    // The button reads Resume only while the current job carries the paused flag.
    const bool bPaused = progress.bCurrentJob && (progress.dwJobStatus & JOBSTATUS_PAUSED) != 0;
    ui::set_window_text(Item(IDC_PRNPAUSE_BTN), String(bPaused ? IDS_RESUME : IDS_PAUSE));
}

}  // namespace vqr

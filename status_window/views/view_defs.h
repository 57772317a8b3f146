#pragma once
// What the status window's views share: the four forms, the control ids of dialog template 102,
// the names the views are initialised with and the progress of the job they show.
#include <cstdint>
#include <string>

#include "resources/include/window_ids.h"

namespace vqr {

// Forms of the status window (m_iDialogType).
inline constexpr int VQR_DLGTYPE_POPUP = 1;
inline constexpr int VQR_DLGTYPE_DETAIL = 2;
inline constexpr int VQR_DLGTYPE_PROGRESS = 3;
inline constexpr int VQR_DLGTYPE_HIDEPROGRESS = 4;

// Template and control ids come from the resource modules' list (window_ids.h); these are the
// ranges and aliases the views walk.
inline constexpr int IDC_INKMETER_FIRST = 390;  // 390 to 395
inline constexpr int IDC_INKLABEL_FIRST = 359;  // 359 to 364
inline constexpr int IDC_MAIN_BTN = 1;  // IDOK

// Strings of the views.
inline constexpr int IDS_PAUSE = 1602;
inline constexpr int IDS_RESUME = 1603;
inline constexpr int IDS_REMAIN_BLACK = 30650;  // 30650 full, 30651 with the level, 30652 empty
inline constexpr int IDS_REMAIN_COLOUR = 30653;  // 30653 full, 30654 with the level, 30655 empty

// Pictures.
inline constexpr int IDB_PRINTING_FIRST = 589;  // 589, 590, 591

// The highlight colour of the ink order buttons (COLORREF).
inline constexpr std::uint32_t CLR_INKORDER_HIGHLIGHT = 52479;

// What the views are initialised with.
struct VIEWNAMES {
    std::string strPrinterName;
    std::string strPortName;
    std::string strMonitorKey;  // the printer's per-user key under HKEY_CURRENT_USER; may be empty
    int iInkColorNum = 4;       // the model's ink count
    int iSupportKind = 0;       // SUPPORT_KIND_*: 0 the driver offers no support page
};

// The progress of the job being printed, as the views show it.
struct VIEWPROGRESS {
    bool bCurrentJob = false;
    std::uint32_t dwJobId = 0;
    std::string strDocument;
    std::uint32_t dwJobStatus = 0;  // bit 0x10: paused
    int iPage = 0;                  // sheets: printed, of
    int iPages = 0;
    int iDone = 0;                  // progress: done, of total
    int iTotal = 0;
    int iRemainSeconds = -1;        // -1: no time known
    std::string strPaperSize;
    std::string strMediaType;
};
inline constexpr std::uint32_t JOBSTATUS_PAUSED = 0x10;

}  // namespace vqr

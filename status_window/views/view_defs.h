#pragma once
// What the status window's views share: the four forms, the control ids of dialog template 102,
// the names the views are initialised with and the progress of the job they show.
#include <cstdint>
#include <string>

namespace vqr {

// Forms of the status window (m_iDialogType).
inline constexpr int VQR_DLGTYPE_POPUP = 1;
inline constexpr int VQR_DLGTYPE_DETAIL = 2;
inline constexpr int VQR_DLGTYPE_PROGRESS = 3;
inline constexpr int VQR_DLGTYPE_HIDEPROGRESS = 4;

// Templates of the status window and the trouble-shooting viewer.
inline constexpr int IDD_STATUS_WINDOW = 102;
inline constexpr int IDD_TROUBLE_VIEWER = 103;

// Status panel.
inline constexpr int IDC_STATUS_HEADER = 377;
inline constexpr int IDC_STATUS_PICTURE = 210;
inline constexpr int IDC_STATUS_MESSAGE = 212;
inline constexpr int IDC_STATUS_TEXT = 384;
inline constexpr int IDC_STATUS_ICON = 241;
inline constexpr int IDC_TROUBLE_SHOOT_BTN = 215;
inline constexpr int IDC_TROUBLE_SHOOT_LABEL = 307;
// Progress panel.
inline constexpr int IDC_PROGRESS_HEADER = 378;
inline constexpr int IDC_PROGRESS_DOCUMENT = 300;
inline constexpr int IDC_PROGRESS_PAGES = 301;
inline constexpr int IDC_PROGRESS_TIME = 302;
inline constexpr int IDC_PROGRESS_ANIMATION = 304;
inline constexpr int IDC_PROGRESS_BAR = 305;
inline constexpr int IDC_PROGRESS_JOBINFO = 306;
inline constexpr int IDC_PRNSTOP_BTN = 308;
inline constexpr int IDC_PRNPAUSE_BTN = 309;
inline constexpr int IDC_PROGRESS_INKORDER_BTN = 389;
// Ink tank view.
inline constexpr int IDC_INKMETER_FIRST = 390;  // 390 to 395
inline constexpr int IDC_INKLABEL_FIRST = 359;  // 359 to 364
inline constexpr int IDC_INKTANK_FRAME = 311;
inline constexpr int IDC_KTAGREMAIN_TEXT = 30601;
inline constexpr int IDC_KTAGINFO_BTN = 30600;
inline constexpr int IDC_KTAGINFO_ALT_BTN = 30602;
// Support view, tip view, button panel.
inline constexpr int IDC_SUPPORT_BTN = 386;
inline constexpr int IDC_TIP_TEXT = 316;
inline constexpr int IDC_TIP_BTN = 317;
inline constexpr int IDC_MAIN_BTN = 1;  // IDOK
inline constexpr int IDC_SUB_BTN = 325;
inline constexpr int IDC_INKORDER_BTN = 388;

// Strings of the views.
inline constexpr int IDS_STATUS_CAPTION = 1100;
inline constexpr int IDS_JOBINFO_PAPER = 1500;
inline constexpr int IDS_JOBINFO_SIZE = 1560;
inline constexpr int IDS_PAUSE = 1602;
inline constexpr int IDS_RESUME = 1603;
inline constexpr int IDS_PROGRESS_PAGES = 1700;
inline constexpr int IDS_PROGRESS_MINUTES = 1702;
inline constexpr int IDS_PROGRESS_SECONDS = 1703;
inline constexpr int IDS_TIP_FIRST = 1800;  // tips follow one another until a string is missing
inline constexpr int IDS_TIPS_HIDE = 1790;
inline constexpr int IDS_TIPS_SHOW = 1791;
inline constexpr int IDS_REMAIN_BLACK = 30650;  // 30650 full, 30651 with the level, 30652 empty
inline constexpr int IDS_REMAIN_COLOUR = 30653;  // 30653 full, 30654 with the level, 30655 empty
inline constexpr int IDS_INKORDER = 31299;

// Pictures.
inline constexpr int IDB_HEADER = 595;
inline constexpr int IDB_PRINTING_FIRST = 589;  // 589, 590, 591
inline constexpr int IDI_STATUS_WINDOW = 621;
inline constexpr int IDI_STATUS_SMALL = 631;

// The highlight colour of the ink order buttons (COLORREF).
inline constexpr std::uint32_t CLR_INKORDER_HIGHLIGHT = 52479;

// What the views are initialised with.
struct VIEWNAMES {
    std::string strPrinterName;
    std::string strPortName;
    std::string strMonitorKey;  // the printer's per-user key under HKEY_CURRENT_USER; may be empty
    int iInkColorNum = 4;       // the model's ink count
    int iSupportKind = 0;       // 0: the model offers no support page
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

#pragma once
// Identifiers of the cartridge check's and the job alerts' resources, shared by every language
// module: the wait window, the four cartridge warnings with their texts and style strings, the ink
// information dialog, and the dialogs that answer a print job's wait.

#define IDD_KTAG_WAIT               107
#define IDC_KTAG_WAIT_TEXT          1070
#define IDC_KTAG_WAIT_PICTURE       1071

#define IDD_KTAG_WARNING            132
#define IDD_KTAG_WARNING2           133
#define IDD_KTAG_WARNING3           134
#define IDD_KTAG_WARNING4           135

#define IDC_KTAG_OK                 32102
#define IDC_KTAG_HELP               32103
#define IDC_KTAG_HOWTOBUY           32104
#define IDC_KTAG_MAIN_TEXT          32110
#define IDC_KTAG_HIDDEN_TEXT        32111
#define IDC_KTAG_TEXT1              32112
#define IDC_KTAG_TEXT2              32113
#define IDC_KTAG_TEXT3              32114
#define IDC_KTAG_TEXT4              32115
#define IDC_KTAG_ROW1               32900

#define IDS_KTAG_TITLE              32122
#define IDI_KTAG_DEFAULT            32124
#define IDI_KTAG_WARNING            32125
#define IDS_KTAG_CARTRIDGE1         30665
#define IDS_KTAG_LINK               33012

#define IDD_INK_INFO                136
#define IDC_INKINFO_ICON1           420
#define IDC_INKINFO_DATE1           430
#define IDC_INKINFO_NAME1           440
#define IDC_INKINFO_TYPE1           450
#define IDC_INKINFO_LOGO1           460
#define IDS_INKINFO_ERROR           30690
#define IDS_INKINFO_DATE            30691
#define IDS_INKINFO_LOGO_OK         30692
#define IDS_INKINFO_UNREADABLE      30693
#define IDS_INKINFO_LOGO_FLAGGED    30694
#define IDS_INKINFO_BLACK_TYPE      30780
#define IDS_INKINFO_COLOR_TYPE      30800

// The job alerts: the two tray position alerts, double-sided printing and scrape reduction.
#define IDD_CDDVD_TRAY_ALERT        141
#define IDD_ASF_TRAY_ALERT          142
#define IDC_TRAY_ALERT_TEXT         1410

#define IDD_DOUBLE_SIDES            105
#define IDC_DBSIDE_STOP             308
#define IDC_DBSIDE_GOON             309
#define IDC_DBSIDE_TEXT             390
#define IDC_DBSIDE_ANIMATE          391
#define IDS_DBSIDE_TEXT             4000
#define IDB_DBSIDE_ANIMATE          30500

#define IDD_SCRAPE                  125
#define IDC_SCRAPE_RESUME           31310
#define IDC_SCRAPE_STOP             31311
#define IDC_SCRAPE_TEXT1            31312
#define IDC_SCRAPE_TEXT2            31313
#define IDC_SCRAPE_MESSAGE          31315
#define IDS_SCRAPE_MESSAGE          31316
